// The 80-column colour screen the run shows its progress on. One model of the
// screen line; two renderers: an ANSI terminal (colours, cursor-column moves,
// code page 437 shown as UTF-8) and plain lines (each line written once, when
// it ends, as it finally reads, without trailing blanks).
//
// On a terminal the line is drawn in frames: the cells changed since the last
// frame are drawn when a line ends, before an animation pause, at finish(),
// and otherwise at most every kFrameMilliseconds of the clock, so counters
// that change for every record cost no more than about 30 redraws a second
// while every line still ends with its final text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/terminal.h"

namespace kobrix {

// Colours by role.
inline constexpr int kGreen = 2;        // background of the moving words
inline constexpr int kRed = 4;          // background of abort and config error
inline constexpr int kBrown = 6;        // phase headings
inline constexpr int kLightGrey = 7;    // normal text
inline constexpr int kLightGreen = 10;  // summary labels
inline constexpr int kLightCyan = 11;   // objects after a heading
inline constexpr int kYellow = 14;      // running names and counts
inline constexpr int kWhite = 15;       // result words
inline constexpr int kBlinkWhite = 31;  // attention words
inline constexpr int kBlue = 1;         // banner background
inline constexpr int kBlack = 0;

inline constexpr int kScreenWidth = 80;
inline constexpr int64_t kFrameMilliseconds = 33;

class Console {
 public:
  Console(Terminal& terminal, Clock& clock);
  ~Console();

  void clear_screen();
  // Foreground 0-31 (16 and up blink); a background of -1 keeps the current one.
  void set_colour(int foreground, int background = -1);
  // Writes code page 437 text at the cursor. A text that does not fit in the
  // rest of the line starts on a new line unless the cursor is in column 1;
  // text that passes column 80 continues on the next line.
  void write(std::string_view text);
  void write_line(std::string_view text = {});
  void set_column(int column);  // 1-80, on the current line
  int column() const { return column_; }
  // n line ends; with the cursor in mid-line the first only ends that line.
  void blank_lines(int n);
  // A number with a leading blank (or "-") and a trailing blank: " 7 ".
  void write_number(int64_t n);
  // One step of the progress indicator.
  void progress_step();
  // The animation pause (the clock's).
  void pause(int n);
  // Ends an open line (plain mode writes it) and flushes.
  void finish();

  // Every line finished so far, as plain UTF-8 text without trailing blanks.
  const std::vector<std::string>& history() const { return history_; }
  // The current line as it reads now, the same way.
  std::string current_line() const;
  int foreground() const { return foreground_; }
  int background() const { return background_; }

 private:
  void new_line();
  // Puts `text` (at most the rest of the line) at the cursor.
  void put(std::string_view text);
  void render_colours(int foreground, int background);
  // Draws the changed cells; then puts the cursor at the current column when
  // `place_cursor` is set.
  void draw_frame(bool place_cursor);
  void draw_frame_if_due();
  void move_cursor(int column);
  void flush_output();

  Terminal& terminal_;
  Clock& clock_;
  bool interactive_;
  bool colour_;
  int foreground_ = kLightGrey;
  int background_ = kBlack;
  int column_ = 1;
  bool line_open_ = false;  // something was written on the current line
  std::string line_;        // the current line's characters (80, cp437)
  int progress_calls_ = 0;
  std::vector<std::string> history_;
  // Interactive rendering: output not yet handed to the terminal, and the
  // colours the terminal was last set to (-1: unknown).
  std::string out_;
  int shown_foreground_ = -1;
  int shown_background_ = -1;
  // The colours each cell of the line was written in (foreground + 32 *
  // background; -1 when not written on this line), the cells changed since
  // the last frame (0-based, empty when from > to), the terminal cursor's
  // column and the time of the last frame.
  std::vector<int> cell_colours_;
  int changed_from_ = kScreenWidth;
  int changed_to_ = -1;
  int shown_column_ = 1;
  int64_t last_frame_ = 0;
};

// "On" or "Off".
std::string on_off(bool flag);

// Code page 437 byte to UTF-8.
std::string cp437_to_utf8(std::string_view text);

}  // namespace kobrix
