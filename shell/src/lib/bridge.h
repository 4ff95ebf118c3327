#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "file_names.h"
#include "write_once_slot.h"

namespace shell {

inline constexpr std::size_t kMaxSaveBytes = 134'217'728;  // 128 MiB
inline constexpr std::string_view kOk = "ok";
inline constexpr std::string_view kCancel = "cancel";

struct SaveDialogRequest {
    std::string title;
    std::string file_name;
    std::optional<std::filesystem::path> start_folder;
    std::optional<FileFilter> filter;
};

// The running application as the save handler sees it: the handle of the application-handle slot.
class SaveDialogHost {
public:
    virtual ~SaveDialogHost() = default;
    virtual std::optional<std::filesystem::path> downloads_folder() = 0;
    // Shows the dialog on the main thread and blocks the caller until it closes.
    virtual std::optional<std::filesystem::path> ask_save_path(const SaveDialogRequest& request) = 0;
};

struct BridgeContext {
    std::string token;                             // the page bridge script sends it back
    std::function<void(const std::string&)> open_url;  // must not wait for the browser
    WriteOnceSlot<SaveDialogHost>* app = nullptr;
};

// Opens http(s) addresses with the default handler; always "ok".
std::string_view handle_open(std::string_view query, const BridgeContext& bridge);

// Asks where to save `body` and writes it there; "ok" only when the whole file is written.
std::string_view handle_save(std::string_view query, std::string_view body, const BridgeContext& bridge);

// The dialog the save handler would show for a suggested name.
SaveDialogRequest save_dialog_for(std::string_view suggested_name,
                                  std::optional<std::filesystem::path> downloads);

// Writes through a temporary file in the same folder, so a failure leaves no partial file.
bool write_file_whole(const std::filesystem::path& path, std::string_view bytes);

}  // namespace shell
