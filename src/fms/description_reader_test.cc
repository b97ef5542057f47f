#include "fms/description_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/archive_commands.h"
#include "platform/host_command_runner.h"
#include "platform/host_file_system.h"
#include "testing/archive_encoders.h"
#include "testing/fake_command_runner.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

class DescriptionReaderTest : public testing::Test {
 protected:
  DescriptionReaderTest() : fs_({{'C', dir_.path()}}), runner_(fs_, registry()) {
    dir_.mkdir("FILES");
    dir_.write("FILES/WITH.ARC", test::arc_member("README", 2, "r", "r") +
                                     test::arc_member("FILE_ID.DIZ", 2, "d", "d") +
                                     test::arc_end());
    dir_.write("FILES/WITHOUT.ARC", test::arc_member("README", 2, "r", "r") + test::arc_end());
    dir_.write("FILES/LOWER.ARC", test::arc_member("file_id.diz", 2, "d", "d") + test::arc_end());
    dir_.write("FILES/FAKE.ZIP", test::arc_member("FILE_ID.DIZ", 2, "d", "d"));
  }
  static BuiltinRegistry registry() {
    BuiltinRegistry builtins;
    register_archive_commands(builtins);
    return builtins;
  }
  const BuiltinRegistry registry_ = registry();
  TempDirectory dir_;
  HostFileSystem fs_;
  HostCommandRunner runner_;
  // The scratch directories in the drive's directory (where the host file
  // system makes them when /tmp is not on a drive).
  int scratch_directories() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      n += entry.path().filename().string().starts_with("KB");
    }
    return n;
  }
  bool holds(const std::string& path) {
    DescriptionReader reader(fs_, runner_, {}, "FILE_ID.DIZ");
    return reader.probe(path, "").holds_member;
  }
};

// The member is found by its exact name, as a listing of the archive would
// find it; what cannot be listed holds nothing.
TEST_F(DescriptionReaderTest, TellsWhichArchivesHoldTheMember) {
  EXPECT_TRUE(holds("C:\\FILES\\WITH.ARC"));
  EXPECT_FALSE(holds("C:\\FILES\\WITHOUT.ARC"));
  EXPECT_TRUE(holds("C:\\FILES\\WITH"));  // the listing adds ".ARC"
  EXPECT_FALSE(holds("C:\\FILES\\LOWER.ARC"));
  EXPECT_FALSE(holds("C:\\FILES\\FAKE.ZIP"));
  EXPECT_FALSE(holds("C:\\FILES\\MISSING.ZIP"));
  EXPECT_FALSE(holds("C:\\FILES"));
}

// An archive that holds the member has it extracted by the command given
// with it; an empty description file gives no description. A built-in
// archiver is read in memory, leaving no file and making no scratch
// directory; another program (here one that does what PKXARC does) runs in
// the reader's own scratch directory, which goes with the reader. Both give
// the same answers.
TEST_F(DescriptionReaderTest, ExtractsTheMemberWithTheCommandGiven) {
  dir_.write("FILES/EMPTY.ARC", test::arc_member("FILE_ID.DIZ", 2, "", "") + test::arc_end());
  dir_.write("FILES/TWO.ARC",
             test::arc_member("FILE_ID.DIZ", 2, "First\r\nSecond\r\n", "First\r\nSecond\r\n") +
                 test::arc_end());
  BuiltinRegistry builtins = registry();
  FakeCommandRunner external(fs_);
  external.action = [&](const CommandLine& command, const CommandOptions& options) {
    (*builtins.find(command.program))(fs_, command.arguments, options.current_directory);
  };
  for (CommandRunner* runner :
       {static_cast<CommandRunner*>(&runner_), static_cast<CommandRunner*>(&external)}) {
    bool builtin = runner == &runner_;
    {
      DescriptionReader reader(fs_, *runner, {}, "FILE_ID.DIZ");
      ArchiveProbe two =
          reader.probe("C:\\FILES\\TWO.ARC", "PKXARC C:\\FILES\\TWO.ARC  FILE_ID.DIZ > nul");
      EXPECT_TRUE(two.holds_member);
      ASSERT_TRUE(two.description.has_value());
      EXPECT_EQ(*two.description, (std::vector<std::string>{"First", "Second"}));
      ArchiveProbe listed = reader.probe("C:\\FILES\\TWO.ARC", "");  // no command: listed only
      EXPECT_TRUE(listed.holds_member);
      EXPECT_FALSE(listed.description.has_value());
      ArchiveProbe empty =
          reader.probe("C:\\FILES\\EMPTY.ARC", "PKXARC C:\\FILES\\EMPTY.ARC  FILE_ID.DIZ > nul");
      EXPECT_TRUE(empty.holds_member);
      EXPECT_FALSE(empty.description.has_value());
      ArchiveProbe without = reader.probe("C:\\FILES\\WITHOUT.ARC",
                                          "PKXARC C:\\FILES\\WITHOUT.ARC  FILE_ID.DIZ > nul");
      EXPECT_FALSE(without.holds_member);
      EXPECT_FALSE(without.description.has_value());
      EXPECT_EQ(scratch_directories(), builtin ? 0 : 1);
    }
    EXPECT_EQ(scratch_directories(), 0);
    EXPECT_FALSE(dir_.exists("FILES/FILE_ID.DIZ"));
  }
  EXPECT_EQ(external.lines.size(), 2u);  // the archives that hold the member
}

// A built-in archiver reads the archive in memory as its command would: a
// path without extension gets the archiver's, and a member stored under
// another case is found; a command that redirects into a file still runs as
// a command.
TEST_F(DescriptionReaderTest, BuiltinsReadInMemoryWhatTheirCommandWouldWrite) {
  dir_.write("FILES/CASE.ARC", test::arc_member("FILE_ID.DIZ", 2, "Upper\r\n", "Upper\r\n") +
                                   test::arc_member("file_id.diz", 2, "lower\r\n", "lower\r\n") +
                                   test::arc_end());
  dir_.write("FILES/CASE.PAK",
             test::arc_member("file_id.diz", 2, "pak\r\n", "pak\r\n") + test::arc_end());
  struct Case {
    const char* command;
    const char* member;
    std::vector<std::string> description;  // empty: none
    bool runs;                             // as a command, in a scratch directory
  };
  const Case cases[] = {
      {"PKXARC C:\\FILES\\CASE.ARC  file_id.diz > nul", "file_id.diz", {"Upper"}, false},
      {"pkunpak.exe -o C:\\FILES\\CASE  file_id.diz > nul", "file_id.diz", {"pak"}, false},
      {"PKXARC C:\\FILES\\CASE.PAK  file_id.diz > nul", "file_id.diz", {"pak"}, false},
      {"PKXARC C:\\FILES\\CASE.ARC  file_id.diz > C:\\OUT.TXT", "file_id.diz", {"Upper"}, true},
  };
  for (const Case& c : cases) {
    FakeCommandRunner runner(fs_, &registry_);
    std::optional<ArchiveProbe> probe;
    {
      DescriptionReader reader(fs_, runner, {}, c.member);
      probe = reader.probe("C:\\FILES\\CASE.ARC", c.command);
    }
    EXPECT_TRUE(probe->holds_member) << c.command;
    if (c.description.empty()) {
      EXPECT_FALSE(probe->description.has_value()) << c.command;
    } else {
      EXPECT_EQ(probe->description, c.description) << c.command;
    }
    EXPECT_EQ(runner.lines.size(), c.runs ? 1u : 0u) << c.command;
  }
}

}  // namespace
}  // namespace kobrix
