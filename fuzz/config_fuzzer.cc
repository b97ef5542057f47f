// The configuration reader: the input is the configuration file, read on a
// small board in memory (a few directories for FILESPEC to find), followed
// by the derived values and the summary, as at the start of a run.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/config.h"
#include "app/filespec.h"
#include "app/summary.h"
#include "fuzz_input.h"
#include "platform/text_file.h"
#include "testing/test_run.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TestPlatform platform;
  platform.fs.add_file("C:\\KOBRIX.CFG", std::string(fuzz::as_text(data, size)));
  platform.fs.add_file("C:\\FILES\\A.ZIP", "a");
  platform.fs.add_file("C:\\FILES\\SUB\\B.ARC", "b");
  platform.fs.add_file("C:\\FILES\\SUB\\DEEP\\C.GIF", "c");
  platform.fs.add_directory("C:\\BBS");
  platform.fs.add_drive('D');
  platform.fs.add_file("D:\\CD\\D.ZIP", "d");

  Run run(platform.platform());
  run.config_name = "C:\\KOBRIX.CFG";
  try {
    LineReader reader(run.fs, run.config_name);
    read_configuration(run, reader);
    reader.close();
    derive_settings(run);
    add_own_file_exclusions(run);
    show_configuration_summary(run);
  } catch (const RunStop& stop) {
    run.complete_stop(stop);
  }
  return 0;
}
