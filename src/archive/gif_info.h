// The logical screen of a GIF picture, read from the first bytes of the file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kobrix {

// Bytes of the file the dimensions are read from.
inline constexpr size_t kGifHeadLength = 11;

struct GifInfo {
  int width = 0;    // bytes 6-7, little-endian, unsigned 16-bit (0-65535)
  int height = 0;   // bytes 8-9, likewise
  int colours = 0;  // 2 to the power ((flags AND 7) + 1), flags = byte 10
};

// The screen of a picture whose file begins with `head`; nullopt when `head`
// is shorter than 11 bytes or does not begin with the signature "GIF".
std::optional<GifInfo> read_gif_info(std::string_view head);

// "(640x480x256) ": the text put in front of the description.
std::string dimension_text(const GifInfo& info);

}  // namespace kobrix
