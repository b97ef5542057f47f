/*
 * Tests expand_subdirectories on an in-memory board file system and on the host file system. The
 * checks cover the order of the expanded FILESPEC list, directory exclusions, the copying of the
 * line's offline path and days, masks without an extension, the full-list limit and a symbolic
 * link back up the tree. Each test reads the resulting specs through specs_of.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/host_file_system.h"
#include "testing/index_test_fixture.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

using Specs = std::vector<std::string>;

Specs specs_of(const Settings& settings) {
  Specs result;
  for (const FileSpec& entry : settings.FILESPEC) result.push_back(entry.spec);
  return result;
}

// B\C is excluded by its own spec, and E is excluded by "C:\FILES\E\*.*", so E\F is never reached;
// Z.ZIP is a file and is skipped.
TEST(Subdirectories, DepthFirstWithExclusionsAndTheLineOfflineData) {
  IndexBoard board;
  for (const char* dir :
       {"C:\\FILES\\A", "C:\\FILES\\B\\C", "C:\\FILES\\B\\D", "C:\\FILES\\E\\F"}) {
    board.fs.add_directory(dir);
  }
  board.fs.add_file("C:\\FILES\\Z.ZIP", "not a directory");
  Settings& settings = board.run().configure();
  settings.DIRECTORYEXCLUDE = {"C:\\FILES\\B\\C\\*.*", "C:\\FILES\\E\\*.*"};
  FileSpec line{"C:\\FILES\\*.*", "D:\\OFFLINE\\", "30"};
  settings.FILESPEC.push_back(line);
  expand_subdirectories(board.run(), settings.FILESPEC.back());
  EXPECT_EQ(specs_of(settings), (Specs{"C:\\FILES\\*.*", "C:\\FILES\\A\\*.*", "C:\\FILES\\B\\*.*",
                                       "C:\\FILES\\B\\D\\*.*"}));
  for (const FileSpec& entry : settings.FILESPEC) {
    EXPECT_EQ(entry.offline_path, "D:\\OFFLINE\\");
    EXPECT_EQ(entry.offline_days, "30");
  }
}

TEST(Subdirectories, MaskWithoutExtensionAndAFullList) {
  IndexBoard board;
  board.fs.add_directory("C:\\FILES\\UTIL");
  board.fs.add_directory("C:\\FILES\\GAMES");
  Settings& settings = board.run().configure();
  // The mask "*" has an empty extension, so the sub-specs get the mask "*." built from base, dot
  // and extension.
  settings.FILESPEC.push_back({"C:\\FILES\\*", "", ""});
  expand_subdirectories(board.run(), settings.FILESPEC.back());
  EXPECT_EQ(specs_of(settings),
            (Specs{"C:\\FILES\\*", "C:\\FILES\\GAMES\\*.", "C:\\FILES\\UTIL\\*."}));

  // With the list already at kMaxFileSpecs, each of the two subdirectories is reported as list
  // full instead of being added, which gives one message per subdirectory.
  settings.FILESPEC.resize(kMaxFileSpecs, {"C:\\FILES\\*.*", "", ""});
  settings.LOGLEVEL = 0;
  expand_subdirectories(board.run(), settings.FILESPEC.front());
  EXPECT_EQ(settings.FILESPEC.size(), kMaxFileSpecs);
  EXPECT_EQ(board.log_messages(), (Specs{"! Too Many FileSpecs!", "! Too Many FileSpecs!"}));
}

TEST(Subdirectories, LinkBackUpTheTreeIsNotEntered) {
  TempDirectory dir;
  dir.mkdir("files");
  dir.mkdir("files/sub");
  // The link leads back to files, whose identity is on the descent path, so on_path stops the walk
  // from entering it.
  ASSERT_EQ(::symlink((dir / "files").c_str(), (dir / "files/sub/loop").c_str()), 0);
  HostFileSystem fs({{'D', dir.path()}});
  FakeCommandRunner runner(fs);
  FakeClock clock;
  FakeKeyboard keyboard;
  FakeTerminal terminal;
  kobrix::Run run(Platform{fs, runner, clock, keyboard, terminal});
  run.configure().FILESPEC.push_back({"D:\\FILES\\*.*", "", ""});
  expand_subdirectories(run, run.settings.FILESPEC.back());
  EXPECT_EQ(specs_of(run.settings), (Specs{"D:\\FILES\\*.*", "D:\\FILES\\SUB\\*.*"}));
}

}  // namespace
}  // namespace kobrix
