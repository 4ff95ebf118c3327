#pragma once

#include <optional>
#include <string_view>

// Which picture a file is, told by its bytes alone: the sender's name and declared type are
// never believed.
namespace uploads {

struct ImageType {
    std::string_view extension;  // "png", "jpg", "webp"
    std::string_view mime;       // "image/png", ...
};

std::optional<ImageType> sniff_image(std::string_view bytes);

// The type a stored picture's extension stands for.
std::optional<ImageType> image_type_of_extension(std::string_view extension);

}  // namespace uploads
