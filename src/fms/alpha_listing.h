// The alphabetical listing (FMSALPHA): the entries of the FMS file being
// processed in the name order of the work file, in the configured widths,
// headed by FMSALPHAHEADER. Written while the entries are merged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/run.h"
#include "fms/fms_format.h"
#include "platform/text_file.h"

namespace kobrix {

class AlphaListing {
 public:
  // `old_widths`: the widths of the old FMS file's lines.
  AlphaListing(Run& run, const FmsWidths& old_widths);
  // Creates the listing empty and writes the header line (when
  // FMSALPHAHEADER is not empty). A listing that cannot be written stops the
  // run (run.fatal).
  void open();
  // An entry of the old file (a main line in the old widths) and its
  // extended lines (old widths, reading order), at most MAXEXTENDEDLINES.
  void add_matched(std::string_view line, const std::vector<std::string>& extended);
  // An entry of a new FMS file (old and new widths are the same then).
  void add_new(std::string_view line);
  void close();

 private:
  void write(const std::string& line);
  Run& run_;
  FmsWidths from_;
  FmsWidths to_;
  RecordFile file_;
  uint32_t written_ = 0;
};

}  // namespace kobrix
