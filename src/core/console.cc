/*
 * Keeps one 80-cell line of code page 437 text as the model of the screen line and renders it in
 * one of two ways. Plain mode hands each line to the terminal once, as UTF-8 without trailing
 * blanks, when it ends. Interactive mode buffers cursor moves, colour escapes and glyphs in out_
 * and hands them over in frames. write splits text into put calls that update line_, the per-cell
 * colours and the changed range; draw_frame turns that range into output; new_line draws the last
 * frame, records the line in history_ and resets the model.
 */
#include "core/console.h"

#include <algorithm>

#include "platform/text.h"

namespace kobrix {
namespace {

// Text-mode colour number (0-7) to the ANSI colour number.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Shared by history and current_line, so both read the same: trailing blanks are dropped first,
// then each byte becomes UTF-8.
std::string visible_text(const std::string& line) {
  return cp437_to_utf8(strip_trailing(line, ' '));
}

}  // namespace

std::string on_off(bool flag) {
  return flag ? "On" : "Off";
}

// Escape codes are used only when the terminal is both interactive and reports colour; last_frame_
// starts now, so the first throttled frame is due kFrameMilliseconds later.
Console::Console(Terminal& terminal, Clock& clock)
    : terminal_(terminal),
      clock_(clock),
      interactive_(terminal.interactive()),
      colour_(interactive_ && terminal.colour()),
      line_(kScreenWidth, ' '),
      cell_colours_(kScreenWidth, -1),
      last_frame_(clock.milliseconds()) {}

// Ends any open line and flushes, so a console leaving scope still delivers its last line.
Console::~Console() {
  finish();
}

// Resets the line model in every mode, but only with colour does it emit anything: the current
// colours, then the erase and home sequences.
void Console::clear_screen() {
  line_.assign(kScreenWidth, ' ');
  cell_colours_.assign(kScreenWidth, -1);
  changed_from_ = kScreenWidth;
  changed_to_ = -1;
  column_ = 1;
  line_open_ = false;
  if (colour_) {
    render_colours(foreground_, background_);
    out_ += "\x1b[2J\x1b[H";
    shown_column_ = 1;
  }
}

void Console::set_colour(int foreground, int background) {
  // Keeps foreground in 0-31 and background in 0-7, the ranges render_colours indexes kAnsiColour
  // with.
  foreground_ = foreground & 31;
  if (background >= 0) background_ = background & 7;
}

void Console::render_colours(int foreground, int background) {
  // Example: kBlinkWhite (31) on kRed (4) gives fg 15, the blink code 5, 90 + kAnsiColour[7] = 97
  // and 40 + kAnsiColour[4] = 41, so "ESC[0;5;97;41m".
  if (!colour_ || (shown_foreground_ == foreground && shown_background_ == background)) return;
  int fg = foreground & 15;
  out_ += "\x1b[0;";
  if (foreground >= 16) out_ += "5;";
  out_ += std::to_string(fg < 8 ? 30 + kAnsiColour[fg] : 90 + kAnsiColour[fg - 8]);
  out_ += ';';
  out_ += std::to_string(40 + kAnsiColour[background]);
  out_ += 'm';
  shown_foreground_ = foreground;
  shown_background_ = background;
}

void Console::put(std::string_view text) {
  // Callers pass at most the rest of the line, so the replace never grows line_ past 80 cells.
  size_t at = static_cast<size_t>(column_ - 1);
  line_.replace(at, text.size(), text);
  line_open_ = true;
  if (interactive_) {
    // The changed range is 0-based: writing " 7 " at column 50 widens it to cover cells 49 to 51.
    std::fill_n(cell_colours_.begin() + static_cast<std::ptrdiff_t>(at), text.size(),
                foreground_ + 32 * background_);
    changed_from_ = std::min(changed_from_, column_ - 1);
    changed_to_ = std::max(changed_to_, column_ - 2 + static_cast<int>(text.size()));
  }
  column_ += static_cast<int>(text.size());
  // Filling column 80 moves column_ to 81 and ends the line at once.
  if (column_ > kScreenWidth) new_line();
}

void Console::write(std::string_view text) {
  if (text.empty()) return;
  // Example: at column 75 the room is 6, so "Files Found" (11) starts the next line; at column 1 a
  // long text is instead split every 80 cells by the loop.
  if (column_ > 1 && text.size() > static_cast<size_t>(kScreenWidth - column_ + 1)) new_line();
  // What fits in the rest of the line, then the rest on the next lines.
  while (!text.empty()) {
    size_t room = static_cast<size_t>(kScreenWidth - column_ + 1);
    size_t n = std::min(room, text.size());
    put(text.substr(0, n));
    text.remove_prefix(n);
  }
  if (interactive_) draw_frame_if_due();
}

void Console::move_cursor(int column) {
  if (shown_column_ == column) return;
  // Without colour the cursor moves only by printing, so it reprints cells line_ already holds,
  // leaving the screen unchanged.
  if (colour_) {
    out_ += "\x1b[" + std::to_string(column) + "G";
  } else if (column > shown_column_) {
    // Without escape codes: across what stands there, or back to column 1
    // and across.
    out_ +=
        cp437_to_utf8(std::string_view(line_).substr(shown_column_ - 1, column - shown_column_));
  } else {
    out_ += '\r';
    out_ += cp437_to_utf8(std::string_view(line_).substr(0, column - 1));
  }
  shown_column_ = column;
}

void Console::draw_frame(bool place_cursor) {
  // Cells are drawn left to right and shown_column_ follows each glyph, so adjacent cells need no
  // cursor move; without colour, unwritten cells inside the range print as line_'s blanks.
  for (int i = changed_from_; i <= changed_to_; ++i) {
    int colours = cell_colours_[i];
    if (colour_ && colours < 0) continue;  // not written: the terminal's own blank
    move_cursor(i + 1);
    if (colour_) render_colours(colours & 31, colours / 32);
    out_ += cp437_to_utf8(std::string_view(line_).substr(i, 1));
    ++shown_column_;
  }
  changed_from_ = kScreenWidth;
  changed_to_ = -1;
  if (place_cursor) move_cursor(column_);
  last_frame_ = clock_.milliseconds();
}

void Console::draw_frame_if_due() {
  // Example: with last_frame_ at 0, calls at 1 to 32 ms only update the model; the call at 33 ms
  // draws and flushes.
  if (clock_.milliseconds() - last_frame_ < kFrameMilliseconds) return;
  draw_frame(true);
  flush_output();
}

void Console::write_line(std::string_view text) {
  write(text);
  new_line();
}

void Console::new_line() {
  // Taken before the reset; the last frame skips placing the cursor because CR LF returns it to
  // column 1.
  std::string text = visible_text(line_);
  if (interactive_) {
    draw_frame(false);
    cell_colours_.assign(kScreenWidth, -1);
    shown_column_ = 1;
    // A coloured background would otherwise fill the new line.
    if (colour_ && shown_background_ > 0) {
      out_ += "\x1b[0m";
      shown_foreground_ = shown_background_ = -1;
    }
    out_ += "\r\n";
    flush_output();
  } else {
    terminal_.write(text + "\n");
  }
  history_.push_back(std::move(text));
  line_.assign(kScreenWidth, ' ');
  column_ = 1;
  line_open_ = false;
}

void Console::set_column(int column) {
  column_ = std::clamp(column, 1, kScreenWidth);
}

void Console::blank_lines(int n) {
  // Mid-line, blank_lines(2) ends the current line and adds one empty line.
  if (n < 1) return;
  if (column_ > 1) {
    new_line();
    --n;
  }
  while (n-- > 0) new_line();
}

void Console::write_number(int64_t n) {
  // " 7 " without building strings: counters are written for every record.
  char text[24];
  char* end = text + sizeof text;
  char* p = end;
  *--p = ' ';
  // Unsigned arithmetic gives the most negative int64_t a magnitude too; 20 digits, a sign and a
  // blank fit the 24-byte buffer.
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  *--p = n < 0 ? '-' : ' ';
  write(std::string_view(p, static_cast<size_t>(end - p)));
}

void Console::progress_step() {
  if (++progress_calls_ < 4) return;
  progress_calls_ = 0;
  write("\xC4");
  // A mark in column 78 leaves the cursor at 79; 69 blanks then clear columns 10-78 and the
  // indicator restarts in column 10 on the same open line.
  if (column_ > 78) {
    set_column(10);
    write(std::string(69, ' '));
    set_column(10);
  }
}

void Console::pause(int n) {
  // Plain mode neither draws nor pauses; otherwise the screen is brought up to date before the
  // pause.
  if (!interactive_) return;
  draw_frame(true);
  flush_output();
  clock_.pause(n);
}

std::string Console::current_line() const {
  return visible_text(line_);
}

void Console::flush_output() {
  if (!out_.empty()) {
    terminal_.write(out_);
    out_.clear();
  }
  terminal_.flush();
}

void Console::finish() {
  if (line_open_) new_line();
  if (interactive_) draw_frame(true);
  // The attributes are reset last so the terminal is not left in the run's colours.
  if (colour_ && shown_foreground_ != -1) {
    out_ += "\x1b[0m";
    shown_foreground_ = shown_background_ = -1;
  }
  flush_output();
}

}  // namespace kobrix
