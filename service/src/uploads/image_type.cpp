#include "uploads/image_type.h"

#include <array>

namespace uploads {

namespace {

constexpr ImageType kPng{"png", "image/png"};
constexpr ImageType kJpeg{"jpg", "image/jpeg"};
constexpr ImageType kWebp{"webp", "image/webp"};
constexpr std::array kTypes{kPng, kJpeg, kWebp};

// The signature, then the header chunk every PNG must open with.
bool is_png(std::string_view bytes) {
    return bytes.size() >= 33 && bytes.starts_with("\x89PNG\r\n\x1a\n") &&
           bytes.substr(12, 4) == "IHDR";
}

// Start of image, then a marker segment.
bool is_jpeg(std::string_view bytes) {
    return bytes.size() >= 4 && bytes.starts_with("\xff\xd8\xff");
}

// A RIFF container of WEBP with one of its three chunk kinds first.
bool is_webp(std::string_view bytes) {
    if (bytes.size() < 20 || !bytes.starts_with("RIFF") || bytes.substr(8, 4) != "WEBP") {
        return false;
    }
    const auto chunk = bytes.substr(12, 4);
    return chunk == "VP8 " || chunk == "VP8L" || chunk == "VP8X";
}

}  // namespace

std::optional<ImageType> sniff_image(std::string_view bytes) {
    if (is_png(bytes)) return kPng;
    if (is_jpeg(bytes)) return kJpeg;
    if (is_webp(bytes)) return kWebp;
    return std::nullopt;
}

std::optional<ImageType> image_type_of_extension(std::string_view extension) {
    for (const auto& type : kTypes) {
        if (type.extension == extension) return type;
    }
    return std::nullopt;
}

}  // namespace uploads
