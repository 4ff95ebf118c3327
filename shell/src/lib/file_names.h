#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace shell {

// Makes a suggested name safe as one file name; "download" when nothing is left.
std::string clean_file_name(std::string_view name);

struct FileFilter {
    std::string label;    // "PDF 文件"
    std::string pattern;  // "pdf"
};

// One filter for an extension of 1 to 8 characters, none otherwise.
std::optional<FileFilter> save_filter_for(std::string_view cleaned_name);

// The name a download of `url` suggests: its last non-empty path segment, decoded and cleaned.
std::string download_file_name(std::string_view url);

}  // namespace shell
