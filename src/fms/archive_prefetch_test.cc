#include "fms/archive_prefetch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/archive_commands.h"
#include "core/run.h"
#include "ffs/ffs_records.h"
#include "fms/analysis.h"
#include "fms/work_index.h"
#include "platform/host_command_runner.h"
#include "platform/host_file_system.h"
#include "platform/text.h"
#include "testing/archive_encoders.h"
#include "testing/fake_clock.h"
#include "testing/fake_keyboard.h"
#include "testing/fake_terminal.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

BuiltinRegistry registry() {
  BuiltinRegistry builtins;
  register_archive_commands(builtins);
  return builtins;
}

class ArchivePrefetchTest : public testing::Test {
 protected:
  ArchivePrefetchTest() {
    dir_.mkdir("BBS");
    dir_.mkdir("FILES");
    dir_.write(
        "FILES/WITH.ARC",
        test::arc_member("FILE_ID.DIZ", 2, "Described\r\n", "Described\r\n") + test::arc_end());
    dir_.write("FILES/WITHOUT.ARC", test::arc_member("README", 2, "r", "r") + test::arc_end());
    run_.configure().FILEID = "FILE_ID.DIZ";
    run_.configure().fileid_set = true;
    run_.configure().ARCCOMMAND = "PKXARC";
    run_.locations = {"C:\\FILES\\"};
    RecordLayout layout = record_layout(run_.settings);
    std::string bytes;
    for (std::string_view name : {"WITH.ARC", "WITHOUT.ARC"}) {
      std::string name_part = fit(name, 12) + location_field(1);
      bytes += make_work_record(layout, fit(name_part, layout.name_part()), "10", "06/01/95", 'F');
    }
    index_ = std::make_shared<WorkIndex>(bytes, layout.work_length(), layout.fms_number_offset());
  }

  // An FMS file of main lines naming `names`, in the default widths, after
  // a header line unless `header` is false.
  void write_fms(const std::string& file, const std::vector<std::string>& names,
                 bool header = true) {
    std::string text = header ? fit("\\FMS", 82) + "\r\n" : "";
    for (const std::string& name : names) text += fit(name, 33) + fit("Old", 46) + "   \r\n";
    dir_.write(file, text);
  }
  std::string command(const std::string& path) {
    return extraction_command(run_.settings, fs_, path, "ARC");
  }
  std::optional<int64_t> claim(ArchivePrefetch& prefetch, const std::string& path) {
    return prefetch.claim(path, command(path));
  }

  TempDirectory dir_;
  HostFileSystem fs_{{{'C', dir_.path()}}};
  HostCommandRunner runner_{fs_, registry()};
  FakeClock clock_{DateTime{1995, 6, 15, 12, 0, 0}};
  FakeKeyboard keyboard_;
  FakeTerminal terminal_;
  kobrix::Run run_{Platform{fs_, runner_, clock_, keyboard_, terminal_}};
  std::shared_ptr<const WorkIndex> index_;
};

const std::string kWith = "C:\\FILES\\WITH.ARC";
const std::string kWithout = "C:\\FILES\\WITHOUT.ARC";

// Each claim takes the next probe of the same archive after the last one
// claimed, and the probe gives what the archive holds; an archive not listed,
// not found, or asked for with another command line was not queued.
TEST_F(ArchivePrefetchTest, ClaimsTheArchivesQueuedInOrder) {
  write_fms("BBS/DIR2.DIR", {"WITH.ARC", "WITHOUT.ARC", "GONE.ARC", "WITH.ARC", "NOTES.TXT"});
  ArchivePrefetch prefetch(run_, "C:\\BBS\\DIR2.DIR", "C:\\BBS\\DIR2.BAK", index_);
  std::optional<int64_t> first = claim(prefetch, kWith);
  ASSERT_TRUE(first);
  ArchiveProber::Probe probe = prefetch.take(*first, [] {});
  EXPECT_TRUE(probe.holds_member);
  EXPECT_EQ(probe.description, std::vector<std::string>{"Described"});
  std::optional<int64_t> second = claim(prefetch, kWithout);
  ASSERT_TRUE(second);
  EXPECT_FALSE(prefetch.take(*second, [] {}).holds_member);
  EXPECT_FALSE(prefetch.claim(kWith, "OTHER " + kWith));
  EXPECT_TRUE(claim(prefetch, kWith));
  EXPECT_FALSE(claim(prefetch, kWith));     // listed twice only
  EXPECT_FALSE(claim(prefetch, kWithout));  // behind the last claimed
  EXPECT_FALSE(claim(prefetch, "C:\\FILES\\GONE.ARC"));
}

// No more archives are queued than the limit given.
TEST_F(ArchivePrefetchTest, QueuesUpToTheLimit) {
  write_fms("BBS/DIR2.DIR", {"WITH.ARC", "WITHOUT.ARC", "WITH.ARC"});
  ArchivePrefetch prefetch(run_, "C:\\BBS\\DIR2.DIR", "C:\\BBS\\DIR2.BAK", index_, 2);
  EXPECT_TRUE(claim(prefetch, kWith));
  EXPECT_TRUE(claim(prefetch, kWithout));
  EXPECT_FALSE(claim(prefetch, kWith));
}

// Without the FMS file its backup is read; without either nothing is queued.
TEST_F(ArchivePrefetchTest, ReadsTheBackupOfAFileThatIsGone) {
  write_fms("BBS/DIR2.BAK", {"WITH.ARC"});
  {
    ArchivePrefetch prefetch(run_, "C:\\BBS\\DIR2.DIR", "C:\\BBS\\DIR2.BAK", index_);
    EXPECT_TRUE(claim(prefetch, kWith));
  }
  ArchivePrefetch none(run_, "C:\\BBS\\DIR3.DIR", "C:\\BBS\\DIR3.BAK", index_);
  EXPECT_FALSE(claim(none, kWith));
}

// The entry of a file's first line is never analysed: its archive is not
// queued.
TEST_F(ArchivePrefetchTest, PassesOverTheFirstLine) {
  write_fms("BBS/DIR2.DIR", {"WITH.ARC", "WITHOUT.ARC"}, false);
  ArchivePrefetch prefetch(run_, "C:\\BBS\\DIR2.DIR", "C:\\BBS\\DIR2.BAK", index_);
  EXPECT_FALSE(claim(prefetch, kWith));
  EXPECT_TRUE(claim(prefetch, kWithout));
}

}  // namespace
}  // namespace kobrix
