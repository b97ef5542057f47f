/*
 * Reads a GIF's logical screen size and colour count from its first 11 bytes, and formats them as
 * text.
 */
#include "archive/gif_info.h"

#include <cstdint>

namespace kobrix {
namespace {

// The screen sizes of the logical screen descriptor are unsigned 16-bit.
int unsigned16(std::string_view head, size_t at) {
  auto low = static_cast<uint8_t>(head[at]);
  auto high = static_cast<uint8_t>(head[at + 1]);
  // Both bytes are promoted to int, so 0xFF 0xFF gives 65535 and never a negative value.
  return low | high << 8;
}

}  // namespace

std::optional<GifInfo> read_gif_info(std::string_view head) {
  // Only the three signature bytes are checked, and any version text after them is accepted.
  if (head.size() < kGifHeadLength || head.substr(0, 3) != "GIF") return std::nullopt;
  GifInfo info;
  info.width = unsigned16(head, 6);
  info.height = unsigned16(head, 8);
  // The low three bits of byte 10 give 2 to 256 colours; for example, flags 0xF7 give 1 << 8 =
  // 256.
  info.colours = 1 << ((static_cast<uint8_t>(head[10]) & 7) + 1);
  return info;
}

std::string dimension_text(const GifInfo& info) {
  // 640, 480 and 256 give "(640x480x256) ", with a trailing space.
  return "(" + std::to_string(info.width) + "x" + std::to_string(info.height) + "x" +
         std::to_string(info.colours) + ") ";
}

}  // namespace kobrix
