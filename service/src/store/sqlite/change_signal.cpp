#include "store/sqlite/change_signal.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace store::sqlite {

namespace {
constexpr std::size_t kSize = sizeof(std::uint64_t);
}  // namespace

std::filesystem::path change_signal_path(const std::filesystem::path& database) {
    return database.string() + "-changes";
}

ChangeSignal::ChangeSignal(const std::filesystem::path& database) {
    if (database.empty() || database.string().starts_with(":memory:")) return;
    const int fd = ::open(change_signal_path(database).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat status {};
    // Growing a short file fills it with zeros; a file of the right size is never touched, so
    // two processes opening it at once keep the count.
    const bool sized = ::fstat(fd, &status) == 0 &&
                       (std::size_t(status.st_size) >= kSize || ::ftruncate(fd, kSize) == 0);
    if (sized) {
        void* mapped = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) counter_ = static_cast<std::uint64_t*>(mapped);
    }
    ::close(fd);
}

ChangeSignal::~ChangeSignal() {
    if (counter_) ::munmap(counter_, kSize);
}

std::optional<std::uint64_t> ChangeSignal::value() const {
    if (!counter_) return std::nullopt;
    return std::atomic_ref<std::uint64_t>(*counter_).load(std::memory_order_acquire);
}

void ChangeSignal::bump() {
    if (counter_) std::atomic_ref<std::uint64_t>(*counter_).fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace store::sqlite
