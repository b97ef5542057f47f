/*
 * Writes the alphabetical listing to a record file whose records are the configured line length
 * plus two bytes for CRLF. Each line is recut from the old widths to the configured ones, and
 * written_ numbers the records from 1 in the order they are written, with the header first when
 * there is one.
 */
#include "fms/alpha_listing.h"

namespace kobrix {

AlphaListing::AlphaListing(Run& run, const FmsWidths& old_widths)
    : run_(run), from_(old_widths), to_(configured_widths(run.settings)) {}

void AlphaListing::open() {
  const std::string& name = run_.settings.FMSALPHA;
  run_.check(file_.open(run_.fs, name, OpenMode::kCreate, to_.line_length() + 2),
             "Writing " + name);
  const std::string& header = run_.settings.FMSALPHAHEADER;
  if (!header.empty()) write(recut_line(header, LineKind::kHeader, to_, to_));
}

void AlphaListing::add_matched(std::string_view line, const std::vector<std::string>& extended) {
  write(recut_line(line, LineKind::kMain, from_, to_));
  int limit = run_.settings.MAXEXTENDEDLINES;
  // Extended lines beyond MAXEXTENDEDLINES are dropped, and a limit of 0 or less writes none.
  for (size_t w = 1; w <= extended.size() && static_cast<int>(w) <= limit; ++w) {
    // The listing takes an extended line's old description columns, as for
    // a main line.
    write(recut_line(extended[w - 1], LineKind::kMain, from_, to_));
  }
}

void AlphaListing::add_new(std::string_view line) {
  write(recut_line(line, LineKind::kMain, from_, to_));
}

void AlphaListing::write(const std::string& line) {
  // The pre-increment makes the first line record 1.
  run_.check(file_.write(++written_, line + "\r\n"), "Writing ", run_.settings.FMSALPHA);
}

void AlphaListing::close() {
  // Skips the close when open never opened the file.
  if (file_.is_open()) run_.check(file_.close(), "Writing " + run_.settings.FMSALPHA);
}

}  // namespace kobrix
