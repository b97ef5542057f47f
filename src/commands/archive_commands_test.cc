/*
 * Tests the built-in archive commands, first on an in-memory fake file system and then on host
 * files. The fixture registers the commands and creates C:\WORK. It also adds three archives whose
 * FILE_ID.DIZ is the same text, stored as a deflated ZIP member, a crunched ARC member and a
 * squashed PAK member. run() parses a line and calls the registered command directly. The
 * fake-system tests check extraction, path resolution, the stripping of stored directories, and
 * that failures, including failed writes, leave the file list unchanged. The host tests run full
 * command lines through HostCommandRunner in a scratch directory and compare the bytes with
 * originals kept beside the fixture archives.
 */
#include "commands/archive_commands.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "platform/host_command_runner.h"
#include "platform/host_file_system.h"
#include "testing/archive_encoders.h"
#include "testing/fake_command_runner.h"
#include "testing/fake_file_system.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

// The bytes each fixture archive's FILE_ID.DIZ decodes to, with CR LF line ends.
const std::string kText = "KOBRIX test archive\r\nsecond line\r\n";

class ArchiveCommandsTest : public testing::Test {
 protected:
  ArchiveCommandsTest() {
    register_archive_commands(registry_);
    fs_.add_directory("C:\\WORK");
    // README.TXT comes first, stored, so the ZIP extractor must pass over one member to reach the
    // one asked for.
    fs_.add_file("C:\\FILES\\DOOR.ZIP",
                 test::zip_archive({{"README.TXT", 0, "r", "r"},
                                    {"file_id.diz", 8, test::zip_deflate(kText), kText}}));
    fs_.add_file(
        "C:\\FILES\\DOOR.ARC",
        test::arc_member("FILE_ID.DIZ", 8, test::arc_crunch(kText), kText) + test::arc_end());
    fs_.add_file(
        "C:\\FILES\\DOOR.PAK",
        test::arc_member("FILE_ID.DIZ", 9, test::arc_squash(kText), kText) + test::arc_end());
  }

  // Returns -1 when no command is registered for the program, otherwise the command's own result.
  // The default directory ends in a backslash because paths and targets are joined to it by
  // concatenation.
  int run(const std::string& line, const std::string& current_directory = "C:\\WORK\\") {
    CommandLine command = parse_command_line(line);
    const BuiltinCommand* builtin = registry_.find(command.program);
    if (builtin == nullptr) return -1;
    return (*builtin)(fs_, command.arguments, current_directory);
  }

  BuiltinRegistry registry_;
  FakeFileSystem fs_;
};

TEST_F(ArchiveCommandsTest, ExtractsTheMemberIntoTheCurrentDirectory) {
  // Each line differs in one respect: redirection, a lower-case member name, options before and
  // between words, an archive without extension ("C:\FILES\DOOR" gets .ZIP), and a root-relative
  // path.
  const char* lines[] = {
      "PKUNZIP C:\\FILES\\DOOR.ZIP  FILE_ID.DIZ > nul",
      "PKXARC C:\\FILES\\DOOR.ARC  FILE_ID.DIZ > nul",
      "PKUNPAK.EXE C:\\FILES\\DOOR.PAK  file_id.diz",
      "pkunzip -o C:\\FILES\\DOOR /x FILE_ID.DIZ",  // options; the default extension
      "PKXARC \\FILES\\DOOR FILE_ID.DIZ",
  };
  for (const char* line : lines) {
    // The old file is put back before each line, so every run must replace an existing target.
    fs_.add_file("C:\\WORK\\FILE_ID.DIZ", "old contents");
    EXPECT_EQ(run(line), 0) << line;
    EXPECT_EQ(fs_.contents("C:\\WORK\\FILE_ID.DIZ"), kText) << line;
    // Four files are expected: the three archives and the extracted member. A leftover KXTMPn.$$$
    // would make five.
    EXPECT_EQ(fs_.files().size(), 4u) << line;  // no temporary file left behind
  }
}

TEST_F(ArchiveCommandsTest, RelativeNamesAreTakenFromTheCurrentDirectory) {
  // DOOR.ZIP is relative, so it is read from C:\FILES\, and the member is written there as well.
  EXPECT_EQ(run("PKUNZIP DOOR.ZIP FILE_ID.DIZ", "C:\\FILES\\"), 0);
  EXPECT_EQ(fs_.contents("C:\\FILES\\FILE_ID.DIZ"), kText);

  // With an empty current directory the target is just "FILE_ID.DIZ". Where it lands then depends
  // on the fake file system's current directory for drive C.
  fs_.set_current('C', "WORK");
  EXPECT_EQ(run("PKXARC C:\\FILES\\DOOR.ARC FILE_ID.DIZ", ""), 0);
  EXPECT_EQ(fs_.contents("C:\\WORK\\FILE_ID.DIZ"), kText);
}

TEST_F(ArchiveCommandsTest, MembersAreWrittenInTheCurrentDirectoryOnly) {
  fs_.add_file("C:\\FILES\\PATHS.ZIP", test::zip_archive({{"DOCS/INFO.TXT", 0, "i", "i"},
                                                          {"..\\..\\EVIL.TXT", 0, "e", "e"}}));
  // The member word is matched without regard to case, so "docs/info.txt" finds "DOCS/INFO.TXT".
  // Only INFO.TXT is written.
  EXPECT_EQ(run("PKUNZIP C:\\FILES\\PATHS.ZIP docs/info.txt"), 0);
  EXPECT_EQ(fs_.contents("C:\\WORK\\INFO.TXT"), "i");
  EXPECT_EQ(run("PKUNZIP C:\\FILES\\PATHS.ZIP ..\\..\\EVIL.TXT"), 0);
  EXPECT_EQ(fs_.contents("C:\\WORK\\EVIL.TXT"), "e");
  // The stored "..\..\" is dropped, so nothing is written outside C:\WORK.
  EXPECT_FALSE(fs_.has_file("C:\\EVIL.TXT"));
}

TEST_F(ArchiveCommandsTest, FailuresWriteNothing) {
  std::string bad_crc = test::zip_archive({{"FILE_ID.DIZ", 0, kText, kText}});
  // Changes the first byte of the stored text but leaves the recorded CRC as it was, so the CRC
  // check must fail.
  bad_crc[bad_crc.find("KOBRIX")] = 'X';
  fs_.add_file("C:\\FILES\\BAD.ZIP", bad_crc);
  fs_.add_file("C:\\FILES\\NEW.ARC",
               test::arc_member("FILE_ID.DIZ", 10, "crushed", "crushed") + test::arc_end());
  const char* lines[] = {
      "PKUNZIP C:\\FILES\\BAD.ZIP FILE_ID.DIZ",      // CRC fails
      "PKXARC C:\\FILES\\NEW.ARC FILE_ID.DIZ",       // method not decoded
      "PKUNZIP C:\\FILES\\DOOR.ZIP README.DOC",      // no such member
      "PKUNZIP C:\\FILES\\MISSING.ZIP FILE_ID.DIZ",  // no such archive
      "PKUNZIP C:\\FILES\\DOOR.ARC FILE_ID.DIZ",     // not a ZIP archive
      "PKUNZIP C:\\FILES\\DOOR.ZIP",                 // no member named
  };
  // Every failing line must leave exactly these files: no target and no temporary file.
  std::vector<std::string> before = fs_.files();
  for (const char* line : lines) {
    EXPECT_NE(run(line), 0) << line;
    EXPECT_EQ(fs_.files(), before) << line;
  }
}

TEST_F(ArchiveCommandsTest, AFailedWriteLeavesNoPartialFile) {
  std::vector<std::string> before = fs_.files();
  // The temporary file's creation, its data and the rename fail in turn.
  for (int n = 1; n <= 3; ++n) {
    fs_.fail_nth_write(n, kDiskFull);
    EXPECT_NE(run("PKUNZIP C:\\FILES\\DOOR.ZIP FILE_ID.DIZ"), 0) << n;
    // Clearing the injected failure keeps it from affecting the next iteration.
    fs_.fail_nth_write(0, 0);
    // The temporary file must have been deleted, and C:\WORK\FILE_ID.DIZ never created.
    EXPECT_EQ(fs_.files(), before) << n;
  }
}

TEST(ArchiveCommandsHostTest, ExtractsIntoAScratchDirectoryOnTheHost) {
  TempDirectory dir;
  dir.mkdir("FILES");
  dir.write("FILES/DOOR.ZIP",
            test::zip_archive({{"FILE_ID.DIZ", 8, test::zip_deflate(kText), kText}}));
  // Drive C maps to the temporary directory, so C:\FILES\DOOR.ZIP is FILES/DOOR.ZIP inside it.
  HostFileSystem fs({{'C', dir.path()}});
  BuiltinRegistry registry;
  register_archive_commands(registry);
  HostCommandRunner runner(fs, registry);
  CommandOptions options;
  // The scratch directory becomes the command's current directory, where the member is written.
  ASSERT_EQ(fs.make_scratch_directory(options.current_directory), kOk);
  runner.run("PKUNZIP C:\\FILES\\DOOR.ZIP  FILE_ID.DIZ > nul", options);
  EXPECT_EQ(runner.last_status(), 0);
  std::string extracted;
  EXPECT_EQ(read_whole_file(fs, options.current_directory + "FILE_ID.DIZ", extracted), kOk);
  EXPECT_EQ(extracted, kText);
  fs.remove_scratch_directory(options.current_directory);
}

// Archives made by arc and Info-ZIP zip (tests/fixtures/archives/
// make_fixtures.sh), one member per method they write, extracted through the
// commands as the analysis runs them; a PAK archive has the ARC headers under
// another name.
TEST(ArchiveCommandsHostTest, ExtractsEveryMethodOfArchivesMadeByArcAndZip) {
  const std::string fixtures = KOBRIX_SOURCE_DIR "/tests/fixtures/archives";
  TempDirectory dir;
  // The copy is named .PAK so that PKUNPAK finds "D:\SQUASHED" by its default extension.
  std::filesystem::copy_file(fixtures + "/SQUASHED.ARC", dir / "SQUASHED.PAK");
  // Drive C reads the fixtures in place; drive D holds the writable copy.
  HostFileSystem fs({{'C', fixtures}, {'D', dir.path()}});
  BuiltinRegistry registry;
  register_archive_commands(registry);
  HostCommandRunner runner(fs, registry);
  struct Case {
    const char* command;
    const char* member;  // also the name of the original beside the archive
  };
  // Some entries leave out the extension, so the archiver's default is appended.
  const Case cases[] = {
      {"PKXARC C:\\METHODS.ARC", "RANDOM.BIN"},   // stored
      {"PKXARC C:\\METHODS.ARC", "RUNS.DAT"},     // packed
      {"PKXARC C:\\METHODS.ARC", "SKEW.TXT"},     // squeezed
      {"PKXARC C:\\METHODS.ARC", "TEXT.TXT"},     // crunched
      {"PKXARC C:\\METHODS", "MIXED.DAT"},        // crunched, the table cleared
      {"PKXARC C:\\SQUASHED.ARC", "text.txt"},    // squashed
      {"PKUNPAK D:\\SQUASHED", "MIXED.DAT"},      // squashed, the table cleared
      {"PKUNZIP C:\\METHODS.ZIP", "RANDOM.BIN"},  // stored
      {"PKUNZIP C:\\METHODS", "MIXED.DAT"},       // deflated
      {"PKUNZIP C:\\ZIP64.ZIP", "TEXT.TXT"},      // ZIP64 sizes
      {"PKUNZIP C:\\ZIP64.ZIP", "RANDOM.BIN"},
      {"PKUNZIP C:\\STREAMED.ZIP", "RANDOM.BIN"},  // sizes after the data
  };
  for (const Case& c : cases) {
    CommandOptions options;
    ASSERT_EQ(fs.make_scratch_directory(options.current_directory), kOk);
    runner.run(std::string(c.command) + " " + c.member + " > nul", options);
    EXPECT_EQ(runner.last_status(), 0) << c.command << " " << c.member;
    std::string extracted, original;
    std::string name = c.member;
    // The member is written under its upper-cased name, so "text.txt" is read back as TEXT.TXT,
    // both from the scratch directory and beside the archives.
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(read_whole_file(fs, options.current_directory + name, extracted), kOk) << name;
    // The original beside the archive, under the same name as the member, is the expected content.
    ASSERT_EQ(read_whole_file(fs, "C:\\" + name, original), kOk) << name;
    EXPECT_EQ(extracted, original) << c.command << " " << name;
    fs.remove_scratch_directory(options.current_directory);
  }
}

// The further formats' commands, as the analysis runs them with the
// archivers' own command letter, and without it.
TEST(ArchiveCommandsHostTest, FurtherFormatsExtractTheDescriptionFile) {
  const std::string fixtures = KOBRIX_SOURCE_DIR "/tests/fixtures/formats";
  HostFileSystem fs({{'C', fixtures}});
  BuiltinRegistry registry;
  register_archive_commands(registry);
  HostCommandRunner runner(fs, registry);
  std::string diz;
  ASSERT_EQ(read_whole_file(fs, "C:\\FILE_ID.DIZ", diz), kOk);
  // Commands appear with and without a command letter, with an option after the archive, without
  // extensions, and with a lower-case program name. "ARJ x C:\M2" still has three plain words once
  // the member is appended, so its "x" is dropped.
  const char* commands[] = {
      "LHA e C:\\LH5L2.LZH", "LHA C:\\LH7L0",       "ARJ e C:\\M4.ARJ -y",
      "ARJ x C:\\M2",        "UNRAR e C:\\STORED5", "ZOO e C:\\LZW.ZOO",
      "ZOO C:\\LH5",         "7Z e C:\\PPMD.7Z",    "7z.exe C:\\SOLID.7Z",
  };
  for (const char* command : commands) {
    CommandOptions options;
    ASSERT_EQ(fs.make_scratch_directory(options.current_directory), kOk);
    runner.run(std::string(command) + "  FILE_ID.DIZ > nul", options);
    EXPECT_EQ(runner.last_status(), 0) << command;
    std::string extracted;
    EXPECT_EQ(read_whole_file(fs, options.current_directory + "FILE_ID.DIZ", extracted), kOk)
        << command;
    EXPECT_EQ(extracted, diz) << command;
    fs.remove_scratch_directory(options.current_directory);
  }
  // Encrypted and too large: nothing written.
  for (const char* command : {"ARJ e C:\\GARBLED.ARJ", "7Z e C:\\SECRET.7Z", "LHA e C:\\BIG.LZH"}) {
    // Each of these commands must fail and must leave no FILE_ID.DIZ in the scratch directory.
    CommandOptions options;
    ASSERT_EQ(fs.make_scratch_directory(options.current_directory), kOk);
    runner.run(std::string(command) + "  FILE_ID.DIZ > nul", options);
    EXPECT_NE(runner.last_status(), 0) << command;
    // exists returning anything but kOk means no file was written.
    EXPECT_NE(fs.exists(options.current_directory + "FILE_ID.DIZ"), kOk) << command;
    fs.remove_scratch_directory(options.current_directory);
  }
}

}  // namespace
}  // namespace kobrix
