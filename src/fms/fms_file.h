// The FMS file being processed: its number, its measures and layout, and the
// names of the files that go with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kobrix {

class Run;

struct FmsFile {
  size_t number = 1;           // position among the FMSFILE settings, from 1
  std::string name;            // as configured
  int line_length = 82;        // L: length of every line, without CR LF
  int description_width = 46;  // D = L - 33 - FMSEXTRA - FMSCATLEN
  int width_difference = 0;    // D - FMSDESCLEN
  std::string header;          // header line carried over to the new file
  std::string first_fms_line;  // the first "\FMS" line the analysis met
  bool has_old = false;        // an old version (backup) exists: .SRT/.EXT made
  uint32_t ext_records = 0;    // .EXT records written for this file (the last number)
  // Set by the backup: the size of the backup made of the file, -1 when
  // there was no file. The file stays until its replacement is written over
  // it: what it holds then beyond the backup, the board appended during the
  // run (an upload).
  bool backed_up = false;
  int64_t backup_size = -1;
};

// Reads the backup of `file` line by line and writes the .SRT copy and the
// .EXT file (run.fms names them; layouts in fms/fms_records.h), improving
// descriptions on the way. Called only when file.has_old; L, D, the header
// and the run's FMS layout are already set from the first line. Shows its own title
// ("Analyzing FILE", log "+ Analyzing Files") first. A line of the wrong
// length stops the run.
void analyse_fms_file(Run& run, FmsFile& file);

}  // namespace kobrix
