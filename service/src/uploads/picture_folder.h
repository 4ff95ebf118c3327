#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "uploads/image_type.h"

// Uploaded pictures on disk, each under a name the service makes up: 32 random hex digits and the
// extension of its sniffed type. Nothing the sender chose reaches a path.
namespace uploads {

// True for names this folder could have made; everything else is refused before any disk access.
bool is_picture_name(std::string_view name);

// The picture name at the end of an address this service handed out ("//host/uploads/NAME");
// nullopt for any other address.
std::optional<std::string> picture_name_in(std::string_view address);

// The address browsers load a picture from. A plain-http public address loses its scheme
// ("//127.0.0.1:8780/uploads/..."): the client rewrites "http://" avatar addresses to https, which
// a loopback service does not speak, while a scheme-relative address follows the page's own.
std::string picture_address(std::string_view public_url, std::string_view name);

struct Picture {
    std::string bytes;
    ImageType type;
};

class PictureFolder {
  public:
    explicit PictureFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // Writes the bytes under a fresh name (whole or not at all); nullopt when the disk refused.
    std::optional<std::string> save(std::string_view bytes, const ImageType& type) const;
    std::optional<Picture> read(std::string_view name) const;
    bool holds(std::string_view name) const;
    // Removes a picture this folder made; anything else is left alone.
    void remove(std::string_view name) const;

  private:
    std::filesystem::path folder_;
};

}  // namespace uploads
