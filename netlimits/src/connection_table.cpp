/*
 * Decides who keeps a descriptor when a peer or the whole table is at its limit. A connection
 * enters as waiting, moves between waiting and working as requests come and go, and leaves through
 * remove(). One mutex guards the map and both counters, and the order of waiting comes from a
 * shared sequence number, not from a clock.
 */
#include "connection_table.h"

#include <sys/resource.h>

#include <algorithm>

namespace netlimits {

ConnectionTable::ConnectionTable(std::size_t per_address, std::size_t total)
    : per_address_(per_address), total_(total) {}

std::optional<ConnectionTable::Id> ConnectionTable::admit(const std::string& address,
                                                          std::function<void()> close) {
    std::function<void()> close_oldest;
    Id id;
    {
        std::lock_guard lock(mutex_);
        const auto from_address = std::ranges::count_if(
            entries_, [&](const auto& entry) { return entry.second.address == address; });
        Entry* oldest = nullptr;
        // The peer's cap is tested first, so a peer at its cap in a full table gives up its own
        // connection, not another peer's.
        if (static_cast<std::size_t>(from_address) >= per_address_) {
            oldest = longest_waiting(&address);
            if (!oldest) return std::nullopt;
        } else if (entries_.size() >= total_) {
            oldest = longest_waiting(nullptr);
            if (!oldest) return std::nullopt;
        }
        if (oldest) {
            // It stays counted until it has closed, but is never chosen twice.
            oldest->waiting_since.reset();
            close_oldest = oldest->close;
        }
        id = next_id_++;
        // The newcomer takes the next wait number, so it ranks behind all that wait already.
        entries_.emplace(id, Entry{address, std::move(close), next_wait_++});
    }
    if (close_oldest) close_oldest();  // outside the lock: closing may end in remove()
    return id;
}

ConnectionTable::Entry* ConnectionTable::longest_waiting(const std::string* address) {
    Entry* oldest = nullptr;
    for (auto& [id, entry] : entries_) {
        if (!entry.waiting_since || (address && entry.address != *address)) continue;
        if (!oldest || *entry.waiting_since < *oldest->waiting_since) oldest = &entry;
    }
    return oldest;
}

void ConnectionTable::waiting(Id id) {
    std::lock_guard lock(mutex_);
    // An id that has been removed is ignored, so a late call does no harm to the map.
    if (auto it = entries_.find(id); it != entries_.end()) it->second.waiting_since = next_wait_++;
}

void ConnectionTable::working(Id id) {
    std::lock_guard lock(mutex_);
    if (auto it = entries_.find(id); it != entries_.end()) it->second.waiting_since.reset();
}

void ConnectionTable::remove(Id id) {
    std::lock_guard lock(mutex_);
    entries_.erase(id);
}

std::size_t ConnectionTable::size() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t descriptor_limit() {
    rlimit limit{};
    // An unlimited or unreadable limit becomes 1024, so callers get a finite number.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 1024;
    return limit.rlim_cur;
}

}  // namespace netlimits
