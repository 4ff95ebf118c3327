#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace netlimits {

// The open connections by peer address, so that no one peer, and no crowd of idle connections,
// can use up the descriptors. When a peer is at its cap, or the table is full, the connection
// that has waited longest for its next request is asked to close to make room (idle keep-alive
// connections cost a client nothing to reopen); when none is waiting, the newcomer is refused.
// Safe from any thread.
class ConnectionTable {
  public:
    using Id = std::uint64_t;

    ConnectionTable(std::size_t per_address, std::size_t total);

    // Admits a connection from `address`, which waits for its first request; `close` is called
    // (outside the table's lock) if it must make room later. No value when it is refused.
    std::optional<Id> admit(const std::string& address, std::function<void()> close);
    void waiting(Id id);  // waits for a request: may be closed to make room
    void working(Id id);  // is reading or answering a request
    void remove(Id id);   // has closed

    std::size_t size();

  private:
    struct Entry {
        std::string address;
        std::function<void()> close;
        std::optional<std::uint64_t> waiting_since;  // a sequence number: smaller waited longer
    };

    // The connection that has waited longest (of `address`, when given), if any waits.
    Entry* longest_waiting(const std::string* address);

    std::mutex mutex_;
    std::size_t per_address_, total_;
    std::map<Id, Entry> entries_;
    Id next_id_ = 0;
    std::uint64_t next_wait_ = 0;
};

// A connection's place in the table, given up when the connection ends.
class ConnectionSlot {
  public:
    ConnectionSlot(ConnectionTable& table, ConnectionTable::Id id) : table_(table), id_(id) {}
    ~ConnectionSlot() { table_.remove(id_); }
    ConnectionSlot(const ConnectionSlot&) = delete;
    ConnectionSlot& operator=(const ConnectionSlot&) = delete;

    void waiting() { table_.waiting(id_); }
    void working() { table_.working(id_); }

  private:
    ConnectionTable& table_;
    ConnectionTable::Id id_;
};

// The process's current limit of open files.
std::size_t descriptor_limit();

}  // namespace netlimits
