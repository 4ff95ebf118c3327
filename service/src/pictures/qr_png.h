#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.h"

// QR codes as PNG pictures: black modules on white, with the standard four-module quiet zone.
namespace pictures {

// Links and short texts; longer text makes a code too dense for a phone camera anyway.
inline constexpr std::size_t kLongestQrText = 1024;
inline constexpr int kSmallestCell = 1;
inline constexpr int kLargestCell = 20;

// The PNG bytes; a failure for empty or over-long text or a cell outside the bounds.
core::Result<std::string> qr_png(std::string_view text, int cell);

}  // namespace pictures
