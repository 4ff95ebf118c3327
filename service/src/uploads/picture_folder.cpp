/*
 * Stores picture bytes under random names in one folder, and touches the disk for a lookup, read
 * or removal only after the name has passed the form check. The name that save returns goes into
 * picture_address, and picture_name_in gets it back out of such an address for the other methods
 * to take. The folder path is the only state.
 */
#include "uploads/picture_folder.h"

#include <sodium.h>

#include <array>
#include <fstream>
#include <sstream>

namespace uploads {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNameDigits = 32;
constexpr std::string_view kUploadsPath = "/uploads/";

// Each random byte gives two digits, high half first, so 0xA7 becomes "a7" and 16 bytes fill the
// 32 digits.
std::string random_hex() {
    std::array<unsigned char, kNameDigits / 2> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned char b : bytes) {
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

std::string_view extension_of(std::string_view name) {
    // Without a dot, npos + 1 wraps to 0 and the whole name comes back; min keeps the start within
    // the name.
    return name.substr(std::min(name.find('.') + 1, name.size()));
}

}  // namespace

bool is_picture_name(std::string_view name) {
    // The length test comes first, so that the index 32 exists when the dot is looked for.
    if (name.size() <= kNameDigits + 1 || name[kNameDigits] != '.') return false;
    for (char c : name.substr(0, kNameDigits)) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    // A temporary file's name fails here, because its extension reads as "png.part".
    return image_type_of_extension(name.substr(kNameDigits + 1)).has_value();
}

std::optional<std::string> picture_name_in(std::string_view address) {
    // The last match counts, so a public address whose own path contains "/uploads/" still works.
    const auto at = address.rfind(kUploadsPath);
    if (at == std::string_view::npos) return std::nullopt;
    const auto name = address.substr(at + kUploadsPath.size());
    if (!is_picture_name(name)) return std::nullopt;
    return std::string(name);
}

std::string picture_address(std::string_view public_url, std::string_view name) {
    while (public_url.ends_with('/')) public_url.remove_suffix(1);
    // Five characters are "http:", which leaves the two slashes; an https address stays whole.
    if (public_url.starts_with("http://")) public_url.remove_prefix(5);
    return std::string(public_url) + std::string(kUploadsPath) + std::string(name);
}

std::optional<std::string> PictureFolder::save(std::string_view bytes,
                                               const ImageType& type) const {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string name = random_hex() + "." + std::string(type.extension);
    const fs::path target = folder_ / name;
    const fs::path temporary = folder_ / (name + ".part");
    {
        std::ofstream out(temporary, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Flushing brings a write error, such as a full disk, into the stream's state before the
        // rename.
        out.flush();
        if (!out) {
            fs::remove(temporary, ec);
            return std::nullopt;
        }
    }
    fs::rename(temporary, target, ec);  // readers never see half a picture
    if (ec) {
        fs::remove(temporary, ec);
        return std::nullopt;
    }
    return name;
}

std::optional<Picture> PictureFolder::read(std::string_view name) const {
    if (!is_picture_name(name)) return std::nullopt;
    std::ifstream in(folder_ / std::string(name), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The name check above has already found this extension, so the optional holds a type.
    return Picture{bytes.str(), *image_type_of_extension(extension_of(name))};
}

bool PictureFolder::holds(std::string_view name) const {
    std::error_code ec;
    return is_picture_name(name) && fs::is_regular_file(folder_ / std::string(name), ec);
}

void PictureFolder::remove(std::string_view name) const {
    std::error_code ec;
    if (is_picture_name(name)) fs::remove(folder_ / std::string(name), ec);
}

}  // namespace uploads
