#pragma once

// A stand-in for the native save dialog: records what it was asked and answers as told.
#include <filesystem>
#include <optional>
#include <vector>

#include "bridge.h"

namespace shell::testing {

class FakeDialogs final : public SaveDialogHost {
public:
    std::optional<std::filesystem::path> answer;  // no value: the user dismisses the dialog
    std::vector<SaveDialogRequest> asked;

    std::optional<std::filesystem::path> downloads_folder() override { return "/home/u/Downloads"; }
    std::optional<std::filesystem::path> ask_save_path(const SaveDialogRequest& request) override {
        asked.push_back(request);
        return answer;
    }
};

// A fresh empty folder, removed with the object.
struct TempFolder {
    std::filesystem::path path;
    TempFolder() {
        path = std::filesystem::temp_directory_path() /
               ("shell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

}  // namespace shell::testing
