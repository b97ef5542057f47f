// The names of the files a run derives from the settings and hands from one
// phase to the next: the FFS backups and work file, and the files that go with
// the FMS file being processed.
#pragma once

#include <string>

namespace kobrix {

// Names of the FFS files, worked out at the start of the FFS phase.
struct FfsNames {
  std::string name_backup;
  std::string location_backup;
  std::string tab_backup;
  std::string work_file;
};

// Names of the files that go with the FMS file being processed.
struct FmsNames {
  std::string backup;
  std::string srt;  // empty when the FMS file has no old version
  std::string ext;
  std::string wrk;
  std::string alpha_backup;
};

}  // namespace kobrix
