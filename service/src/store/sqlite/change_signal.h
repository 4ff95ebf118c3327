#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace store::sqlite {

// A counter in a small file beside the database, mapped into every process that opens it.
// Writers bump it after they commit, so that a reader learns of another process's import with
// one memory read instead of a trip to SQLite.
class ChangeSignal {
  public:
    explicit ChangeSignal(const std::filesystem::path& database);
    ~ChangeSignal();
    ChangeSignal(const ChangeSignal&) = delete;
    ChangeSignal& operator=(const ChangeSignal&) = delete;

    // nullopt when the file could not be mapped (a read-only folder, an in-memory database):
    // the reader must then ask SQLite.
    std::optional<std::uint64_t> value() const;
    void bump();

  private:
    std::uint64_t* counter_ = nullptr;
};

std::filesystem::path change_signal_path(const std::filesystem::path& database);

}  // namespace store::sqlite
