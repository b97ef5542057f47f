// One FMS file on a board in memory: its backup read and analysed (line
// kinds, .SRT and .EXT, GIF dimensions, description files from archives and
// their re-wrap), then sorted, processed and written, as a run does for each
// FMS file. The in-memory file system may be shared between threads, so the
// archives are listed and extracted ahead on a thread of their own, as on
// the host.
//
// Input: a flags byte, a byte for FMSDESCLEN, then parts separated by
// kPartSeparator: the FMS file, GAME.ZIP, GAME.ARC, GAME.PAK and PIC.GIF (all
// in C:\FILES\, listed in the FFS work file).
//   flags  1  GIF           2  FILEID FILE_ID.DIZ      4  top layout
//          8  KEEPEXTENDED  16 the archiver writes the GAME.ZIP part as the
//             description file (instead of the built-in extractors)
//          32 FMSALPHA      64, 128  FMSEXTRA 0-3
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "commands/archive_commands.h"
#include "commands/qsort.h"
#include "ffs/ffs_records.h"
#include "fms/fms_phases.h"
#include "fuzz_input.h"
#include "testing/test_run.h"

using namespace kobrix;

namespace {

constexpr char kFms[] = "C:\\BBS\\DIR1.DIR";
constexpr char kFiles[] = "C:\\FILES\\";
const char* const kFileNames[] = {"GAME.ZIP", "GAME.ARC", "GAME.PAK", "PIC.GIF"};

// QSORT alone, or QSORT and the archivers.
const BuiltinRegistry& builtins(bool with_archivers) {
  static const BuiltinRegistry* registries = [] {
    auto* r = new BuiltinRegistry[2];
    register_qsort(r[0]);
    register_qsort(r[1]);
    register_archive_commands(r[1]);
    return r;
  }();
  return registries[with_archivers ? 1 : 0];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned flags = data[0];
  const int desc_len = 30 + data[1] % 32;
  std::vector<std::string> parts = fuzz::split_parts(fuzz::as_text(data + 2, size - 2), 5);

  TestPlatform p;
  FakeCommandRunner runner(p.fs, &builtins((flags & 16) == 0));
  const std::string diz = parts[1];
  runner.action = [&](const CommandLine& command, const CommandOptions& options) {
    if (command.arguments.size() >= 2) {
      p.fs.add_file(options.current_directory + command.arguments[1], diz);
    }
  };
  Run run(Platform{p.fs, runner, p.clock, p.keyboard, p.terminal});
  Settings& s = run.configure();
  s.FMSFILE = {kFms};
  s.NAMEFILE = "C:\\BBS\\FIDX.DEF";
  s.LOGFILE = "C:\\BBS\\KOBRIX.LOG";
  s.LOGLEVEL = 3;
  s.GIF = flags & 1;
  if (flags & 2) {
    s.fileid_set = true;
    s.FILEID = "FILE_ID.DIZ";
  }
  if (flags & 4) run.fms_format = "\\FMS TOP";
  s.KEEPEXTENDED = flags & 8;
  if (flags & 32) s.FMSALPHA = "C:\\BBS\\ALPHA.DIR";
  s.FMSEXTRA = static_cast<int>(flags >> 6);
  s.FMSDESCLEN = desc_len;
  run.log.set_file(s.LOGFILE);
  run.ffs.work_file = "C:\\BBS\\FIDX.WRK";
  run.locations = {kFiles};

  p.fs.add_file(kFms, parts[0]);
  if (flags & 32) p.fs.add_file(s.FMSALPHA, "\\FMS TOP NOSORT\r\n");
  RecordLayout layout = record_layout(s);
  std::string work;
  for (size_t i = 0; i < 4; ++i) {
    p.fs.add_file(std::string(kFiles) + kFileNames[i], parts[i + 1]);
    std::string record = make_name_record(layout, kFileNames[i], 1, DateTime{1995, 6, 1}, 'F');
    work += make_work_record(layout, record, std::to_string(parts[i + 1].size()), "06/01/95", 'F');
  }
  p.fs.add_file(run.ffs.work_file, work);

  try {
    process_fms_file(run, 0);
  } catch (const RunStop& stop) {
    run.complete_stop(stop);
  }
  return 0;
}
