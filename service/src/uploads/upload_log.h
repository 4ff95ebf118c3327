#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace store::sqlite {
class Connection;
}

// What each user uploaded, so that one user cannot fill the disk: avatars and feedback pictures
// together are bounded per day in China time, and a replaced avatar's file is removed. The log is
// a small database of its own beside the pictures it accounts for ("uploads.db", a name the folder
// never serves), opened for the duration of one upload.
namespace uploads {

constexpr std::int64_t kPicturesPerDay = 20;
constexpr std::int64_t kBytesPerDay = 32LL * 1024 * 1024;

struct DayUse {
    std::int64_t pictures = 0;
    std::int64_t bytes = 0;
};

// The refusal when `bytes` more would pass a day's limit; nullopt when it fits.
std::optional<std::string> quota_refusal(DayUse used, std::int64_t bytes);

enum class UploadKind { avatar, image };

class UploadLog {
  public:
    explicit UploadLog(const std::filesystem::path& folder);
    ~UploadLog();

    // Counts the day's uploads and books this one in one transaction, so that concurrent uploads
    // cannot pass the limit together; the booking's id, or the refusal.
    core::Result<std::int64_t> book(std::int64_t user_id, UploadKind kind, std::int64_t bytes,
                                    int day, std::int64_t now);
    // The booked picture was written under `name`.
    void name(std::int64_t booking, std::string_view name);
    // The booked picture could not be written: it takes no part of the quota.
    void cancel(std::int64_t booking);
    // True when `user_id` uploaded `name` as an avatar (only such a file may go when replaced).
    bool is_own_avatar(std::int64_t user_id, std::string_view name);

  private:
    std::unique_ptr<store::sqlite::Connection> db_;
};

}  // namespace uploads
