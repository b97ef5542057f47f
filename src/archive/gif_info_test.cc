#include "archive/gif_info.h"

#include <gtest/gtest.h>

namespace kobrix {
namespace {

std::string head(std::string_view signature, int w_lo, int w_hi, int h_lo, int h_hi, int flags) {
  std::string h(signature);
  for (int b : {w_lo, w_hi, h_lo, h_hi, flags}) h += static_cast<char>(b);
  return h;
}

TEST(GifInfoTest, Dimensions) {
  struct Case {
    std::string head;
    std::string text;  // empty: no dimensions
  } cases[] = {
      {head("GIF89a", 0x80, 0x02, 0xE0, 0x01, 0xF7), "(640x480x256) "},
      {head("GIF87a", 0x40, 0x01, 0xC8, 0x00, 0x80), "(320x200x2) "},
      {head("GIF87a", 0x00, 0x00, 0x00, 0x00, 0x03), "(0x0x16) "},
      // Sizes are unsigned 16-bit: 40,000 pixels wide is not -25536.
      {head("GIF89a", 0x40, 0x9C, 0x2C, 0x01, 0x07), "(40000x300x256) "},
      {head("GIF89a", 0xFF, 0xFF, 0x00, 0x80, 0x07), "(65535x32768x256) "},
      // Any version after "GIF"; the rest of the file is not looked at.
      {head("GIF90z", 0x01, 0x00, 0x02, 0x00, 0x00) + "??", "(1x2x2) "},
      {head("GIF89a", 0x80, 0x02, 0xE0, 0x01, 0xF7).substr(0, 10), ""},
      {"", ""},
      {head("PK\x03\x04zz", 0x80, 0x02, 0xE0, 0x01, 0xF7), ""},
  };
  for (const Case& c : cases) {
    std::optional<GifInfo> info = read_gif_info(c.head);
    EXPECT_EQ(info ? dimension_text(*info) : "", c.text);
  }
}

}  // namespace
}  // namespace kobrix
