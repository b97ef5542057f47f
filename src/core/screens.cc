#include "core/screens.h"

#include <string_view>

#include "core/version.h"
#include "platform/text.h"

namespace kobrix {
namespace {

constexpr int kAnimationPause = 100;

// The word moves left one column a step, from `start` to column 1; the blank
// after it erases the last character of its previous position.
void move_word(Console& console, std::string_view word, int background, int start) {
  for (int c = start; c >= 1; --c) {
    console.set_column(c);
    console.set_colour(kWhite, background);
    console.write(word);
    console.set_colour(kLightGrey, kBlack);
    console.write(" ");
    console.pause(kAnimationPause);
  }
}

}  // namespace

void show_banner_and_splash(Console& console) {
  console.clear_screen();
  console.set_colour(kLightCyan, kBlue);
  console.write_line(kBannerLine);
  console.set_colour(kWhite, kBlack);
  console.blank_lines(1);
  // Two words cross the line: the first from column 70 to 1, the second from
  // 2 to 71, written after the first so that it covers it where they meet.
  for (int c = 70; c >= 1; --c) {
    console.set_column(c);
    console.set_colour(kWhite, kGreen);
    console.write(" \xF0TEVO\xF0 ");
    console.set_colour(kLightGrey, kBlack);
    console.write(" ");
    console.set_column(72 - c);
    console.set_colour(kWhite, kGreen);
    console.write(" \xF0VEXA\xF0 ");
    if (c < 70) {
      console.set_colour(kLightGrey, kBlack);
      console.set_column(71 - c);
      console.write(" ");
    }
    console.pause(kAnimationPause);
  }
}

void closing_animation(Console& console) {
  move_word(console,
            " \xF0"
            "All Done!\xF0 ",
            kGreen, 65);
}

void abort_animation(Console& console) {
  move_word(console, " \xF0KOBRIX Aborted!\xF0 ", kRed, 59);
}

void show_heading(Console& console, std::string_view title, std::string_view object) {
  console.set_colour(kBrown);
  console.write(title);
  console.set_colour(kLightCyan);
  console.write(object);
}

void show_counter(Console& console, int64_t n) {
  console.set_column(kCounterColumn);
  console.write_number(n);
}

int after_counter(int64_t n) {
  return kCounterColumn + 1 + static_cast<int>(number_to_text(n).size());
}

}  // namespace kobrix
