#include "app/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "testing/test_run.h"

namespace kobrix {
namespace {

const char* const kSplashLine =
    " \u2261TEVO\u2261                                                                "
    "\u2261VEXA\u2261";

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(RunSequenceTest, MissingConfigurationFileEndsWith255AndTouchesNothing) {
  TestPlatform platform;
  platform.fs.add_file("C:\\BBS\\FIDX.DEF", "index");
  EXPECT_EQ(run_kobrix(platform.platform(), "  c:\\bbs\\nosuch.cfg"), 255);
  EXPECT_EQ(screen_lines(platform.terminal.output),
            (std::vector<std::string>{"KOBRIX v3.0 * TEVO FMS/FFS Manager", "", kSplashLine, "",
                                      "Scanning",
                                      " Bad or Missing configuration file C:\\BBS\\NOSUCH.CFG!"}));
  EXPECT_EQ(platform.terminal.errors, "Bad or Missing configuration file C:\\BBS\\NOSUCH.CFG!\n");
  EXPECT_EQ(platform.fs.files(), std::vector<std::string>{"C:\\BBS\\FIDX.DEF"});
}

// The "!" marks of lists that are full stand on the line that is cleared
// when the configuration has been read; each message is then shown once on
// a line of its own, so plain mode shows it too, and logged for every line.
TEST(RunSequenceTest, ListFullMessagesAreShownOnceAfterReading) {
  TestPlatform platform;
  platform.fs.add_file("C:\\FILES\\A.ZIP", "zip");
  std::string config = "LOGFILE C:\\RUN.LOG\r\n";
  for (size_t i = 0; i <= kMaxFileSpecs + 1; ++i) config += "FILESPEC C:\\FILES\\*.*\r\n";
  platform.fs.add_file("C:\\KOBRIX.CFG", config);
  EXPECT_EQ(run_kobrix(platform.platform(), "C:\\KOBRIX.CFG"), 0);
  std::vector<std::string> screen = screen_lines(platform.terminal.output);
  auto at = std::find(screen.begin(), screen.end(), "Too Many FileSpecs!");
  ASSERT_NE(at, screen.end());
  EXPECT_EQ(std::count(screen.begin(), screen.end(), "Too Many FileSpecs!"), 1);
  EXPECT_EQ((at + 1)->substr(0, 24), "Configuration File Used ");
  std::vector<std::string> log = crlf_lines(platform.fs.contents("C:\\RUN.LOG"));
  EXPECT_EQ(std::count(log.begin(), log.end(), "! 06-15 22:14:03 Too Many FileSpecs!"), 2);
}

TEST(RunSequenceTest, NoTailReadsKobrixCfgInTheCurrentDirectory) {
  TestPlatform platform;
  platform.fs.set_current('C', "BBS");
  EXPECT_EQ(run_kobrix(platform.platform(), ""), 255);
  EXPECT_EQ(screen_lines(platform.terminal.output).back(),
            " Bad or Missing configuration file KOBRIX.CFG!");
  platform.fs.add_file("C:\\BBS\\KOBRIX.CFG", "");
  platform.terminal.output.clear();
  EXPECT_EQ(run_kobrix(platform.platform(), ""), 0);
}

// A run through to its end, without FMS files, at log level 0.
TEST(RunSequenceTest, CompleteRunLogsOnlyTheFixedLinesAtLevel0) {
  TestPlatform platform;
  platform.fs.add_file("C:\\FILES\\A.ZIP", "zip");
  platform.fs.add_file("C:\\BBS\\KOBRIX.CFG",
                       "LOGFILE C:\\BBS\\RUN.LOG\r\nFILESPEC C:\\FILES\\*.*\r\n");
  EXPECT_EQ(run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG"), 0);
  EXPECT_EQ(crlf_lines(platform.fs.contents("C:\\BBS\\RUN.LOG")),
            (std::vector<std::string>{"+ 06-15 22:14:03 Begin KOBRIX version 3.0",
                                      ": 06-15 22:14:03 Elapsed Time: 00:00:00",
                                      "+ 06-15 22:14:03 End KOBRIX version 3.0", ""}));
  std::vector<std::string> screen = screen_lines(platform.terminal.output);
  EXPECT_TRUE(contains(screen,
                       "Configuration File Used ......................... "
                       "C:\\BBS\\KOBRIX.CFG"));
  ASSERT_GE(screen.size(), 3u);
  EXPECT_EQ(screen[screen.size() - 3], "Elapsed Time: 00:00:00");
  EXPECT_EQ(screen[screen.size() - 2], "");
  EXPECT_EQ(screen.back(), " \u2261All Done!\u2261");
}

TEST(RunSequenceTest, EscWhileTheConfigurationIsReadAbortsAfterTheLogfileLine) {
  TestPlatform platform;
  platform.fs.add_file("C:\\KOBRIX.CFG",
                       "LOGFILE C:\\RUN.LOG\r\nLOGLEVEL 2\r\nFMSFILE C:\\A.DIR\r\n");
  platform.keyboard.keys = {-1, kKeyEsc};
  EXPECT_EQ(run_kobrix(platform.platform(), "C:\\KOBRIX.CFG"), 255);
  EXPECT_EQ(crlf_lines(platform.fs.contents("C:\\RUN.LOG")),
            (std::vector<std::string>{"+ 06-15 22:14:03 Begin KOBRIX version 3.0",
                                      "! 06-15 22:14:03 aborted from keyboard",
                                      "+ 06-15 22:14:03 End KOBRIX version 3.0", ""}));
  std::vector<std::string> screen = screen_lines(platform.terminal.output);
  EXPECT_EQ(std::vector<std::string>(screen.end() - 4, screen.end()),
            (std::vector<std::string>{"Scanning", "", "", " \u2261KOBRIX Aborted!\u2261"}));
}

// A stop asked for by a signal is logged with the signal's name.
TEST(RunSequenceTest, StopBySignalLogsTheSignal) {
  for (const char* signal : {"SIGTERM", "SIGINT", "SIGHUP"}) {
    TestPlatform platform;
    platform.fs.add_file("C:\\KOBRIX.CFG", "LOGFILE C:\\RUN.LOG\r\nFMSFILE C:\\A.DIR\r\n");
    platform.keyboard.signal_after_polls = 2;
    platform.keyboard.signal = signal;
    EXPECT_EQ(run_kobrix(platform.platform(), "C:\\KOBRIX.CFG"), 255);
    std::vector<std::string> log = crlf_lines(platform.fs.contents("C:\\RUN.LOG"));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1], std::string("! 06-15 22:14:03 aborted by ") + signal);
  }
}

// While another run holds the configuration file, a run stops at once and
// touches nothing; once it is released, the next run goes through.
TEST(RunSequenceTest, SecondRunWithTheSameConfigurationStopsAtOnce) {
  TestPlatform platform;
  platform.fs.add_file("C:\\BBS\\KOBRIX.CFG",
                       "LOGFILE C:\\BBS\\RUN.LOG\r\nFILESPEC C:\\FILES\\*.*\r\n");
  platform.fs.add_file("C:\\FILES\\A.ZIP", "a");
  std::unique_ptr<FileLock> first;
  ASSERT_EQ(platform.fs.lock_file("c:\\bbs\\kobrix.cfg", first), kOk);
  EXPECT_EQ(run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG"), 1);
  const char* message = "KOBRIX is already running with C:\\BBS\\KOBRIX.CFG! Nothing was changed.";
  EXPECT_EQ(screen_lines(platform.terminal.output).back(), std::string(" ") + message);
  EXPECT_EQ(platform.terminal.errors, std::string(message) + "\n");
  EXPECT_EQ(platform.fs.files(),
            (std::vector<std::string>{"C:\\BBS\\KOBRIX.CFG", "C:\\FILES\\A.ZIP"}));

  first.reset();
  EXPECT_EQ(run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG"), 0);
  std::unique_ptr<FileLock> after;
  EXPECT_EQ(platform.fs.lock_file("C:\\BBS\\KOBRIX.CFG", after), kOk);  // released at the end
}

// A run holds the directories of its configuration file and of the board's
// files: an editor that replaced the configuration file mid-run, or another
// configuration file naming the same index or listings, cannot start a
// second run on them; it changes nothing.
TEST(RunSequenceTest, SecondRunOnTheSameBoardFilesStopsAtOnce) {
  struct Case {
    const char* held;    // the directory a living run holds
    const char* config;  // the configuration the second run is started with
    const char* message;
  } cases[] = {
      // The configuration file was replaced: its new file is free, its directory is not.
      {"C:\\BBS\\", "C:\\BBS\\KOBRIX.CFG",
       "KOBRIX is already running with C:\\BBS\\KOBRIX.CFG! Nothing was changed."},
      // Another configuration file, elsewhere, naming the index in C:\BBS.
      {"C:\\BBS\\", "C:\\OTHER\\KOBRIX.CFG",
       "KOBRIX is already running on the files in C:\\BBS\\! Nothing was changed."},
      // ... or a listing in C:\LISTS.
      {"C:\\LISTS\\", "C:\\OTHER\\KOBRIX.CFG",
       "KOBRIX is already running on the files in C:\\LISTS\\! Nothing was changed."},
  };
  for (const Case& c : cases) {
    TestPlatform platform;
    const std::string config =
        "NAMEFILE C:\\BBS\\FIDX.DEF\r\nFILESPEC C:\\FILES\\*.*\r\nFMSFILE C:\\LISTS\\FILES.DIR\r\n";
    platform.fs.add_file("C:\\BBS\\KOBRIX.CFG", config);
    platform.fs.add_file("C:\\OTHER\\KOBRIX.CFG", config);
    platform.fs.add_file("C:\\BBS\\KOBRIX.RUN", "KOBRIX RUN\r\nD\tC:\\BBS\\FIDX.WRK\r\n");
    platform.fs.add_file("C:\\BBS\\FIDX.WRK", "working");
    platform.fs.add_file("C:\\LISTS\\FILES.DIR", "listing");
    platform.fs.add_file("C:\\FILES\\A.ZIP", "a");
    const std::vector<std::string> before = platform.fs.files();
    std::unique_ptr<FileLock> held;
    ASSERT_EQ(platform.fs.lock_file(c.held, held), kOk);
    EXPECT_EQ(run_kobrix(platform.platform(), c.config), 1) << c.config;
    EXPECT_EQ(screen_lines(platform.terminal.output).back(), std::string(" ") + c.message);
    EXPECT_EQ(platform.terminal.errors, std::string(c.message) + "\n");
    EXPECT_EQ(platform.fs.files(), before) << c.config;
    EXPECT_EQ(platform.fs.contents("C:\\BBS\\FIDX.WRK"), "working");
    EXPECT_EQ(platform.fs.contents("C:\\LISTS\\FILES.DIR"), "listing");

    held.reset();
    platform.terminal.errors.clear();
    EXPECT_EQ(run_kobrix(platform.platform(), c.config), 0) << platform.terminal.errors;
  }
}

// A board with one FMS file, as the run files below find it.
void add_small_board(TestPlatform& platform) {
  platform.fs.add_file("C:\\BBS\\KOBRIX.CFG",
                       "LOGFILE C:\\BBS\\RUN.LOG\r\nNAMEFILE C:\\BBS\\FIDX.DEF\r\n"
                       "FILESPEC C:\\FILES\\*.*\r\nFMSFILE C:\\BBS\\ONE.DIR\r\n");
  platform.fs.add_file("C:\\FILES\\A.ZIP", "a");
  platform.fs.add_file("C:\\FILES\\KEEP.ZIP", "an upload");
}

// A file named as the run file that kobrix did not write is never deleted
// or overwritten: the run does not begin.
TEST(RunSequenceTest, SysopsOwnFileOfTheRunFilesNameIsKept) {
  for (const char* name : {"C:\\BBS\\KOBRIX.RUN", "C:\\BBS\\KOBRIX.RU~"}) {
    TestPlatform platform;
    add_small_board(platform);
    platform.fs.add_file(name, "RUN THE BOARD AT 3 AM\r\n");
    const std::vector<std::string> before = platform.fs.files();
    EXPECT_EQ(run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG"), 1) << name;
    const std::string message =
        std::string(name) + " is not a KOBRIX run file! Nothing was changed.";
    EXPECT_EQ(platform.terminal.errors, message + "\n");
    EXPECT_EQ(platform.fs.files(), before) << name;
    EXPECT_EQ(platform.fs.contents(name), "RUN THE BOARD AT 3 AM\r\n");
  }
}

// The run file of an earlier run is followed only where it agrees with the
// configuration and with the backups it recorded: a file the configuration
// does not name is never deleted or restored (shown and logged instead), a
// backup that is not the size recorded is never put back (the run stops
// and keeps the run file), and the scratch directories it lists go.
TEST(RunSequenceTest, RunFileIsFollowedOnlyWhereItAgrees) {
  struct Case {
    const char* records;
    int exit_code;
    const char* line;     // a line of the screen
    const char* one_dir;  // ONE.DIR afterwards ("" when the run rewrote it)
    bool run_file_kept;
  } cases[] = {
      // A hand-made or stale run file: KEEP.ZIP is no file of the configuration.
      {"D\tC:\\FILES\\KEEP.ZIP\r\nR\tC:\\FILES\\KEEP.ZIP\tC:\\BBS\\ONE.BAK\t8\r\n", 0,
       "Not Named by C:\\BBS\\KOBRIX.CFG, Left as It Is: C:\\FILES\\KEEP.ZIP", "", false},
      // The backup is shorter than when it was made (the power went).
      {"R\tC:\\BBS\\ONE.DIR\tC:\\BBS\\ONE.BAK\t500\r\n", 1,
       " Restoring C:\\BBS\\ONE.DIR failed (backup incomplete)!", "half", true},
      // ... or recorded without a size.
      {"R\tC:\\BBS\\ONE.DIR\tC:\\BBS\\ONE.BAK\r\n", 1,
       " Restoring C:\\BBS\\ONE.DIR failed (backup incomplete)!", "half", true},
      // As recorded: put back, then the night runs.
      {"R\tC:\\BBS\\ONE.DIR\tC:\\BBS\\ONE.BAK\t8\r\n", 0, "Restoring C:\\BBS\\ONE.DIR", "", false},
  };
  for (const Case& c : cases) {
    TestPlatform platform;
    add_small_board(platform);
    platform.fs.add_file("C:\\BBS\\ONE.DIR", "half");
    platform.fs.add_file("C:\\BBS\\ONE.BAK", "old list");
    platform.fs.add_file("C:\\KB0A1B2C\\FILE_ID.DIZ", "left by a killed run");
    const std::string run_file =
        std::string("KOBRIX RUN\r\n") + c.records + "S\tC:\\KB0A1B2C\\\r\n";
    platform.fs.add_file("C:\\BBS\\KOBRIX.RUN", run_file);
    EXPECT_EQ(run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG"), c.exit_code) << c.records;
    EXPECT_TRUE(contains(screen_lines(platform.terminal.output), c.line))
        << platform.terminal.output;
    EXPECT_EQ(platform.fs.contents("C:\\FILES\\KEEP.ZIP"), "an upload");
    EXPECT_FALSE(platform.fs.has_file("C:\\KB0A1B2C\\FILE_ID.DIZ")) << c.records;
    if (*c.one_dir != '\0') {
      EXPECT_EQ(platform.fs.contents("C:\\BBS\\ONE.DIR"), c.one_dir);
    }
    if (c.run_file_kept) {
      EXPECT_EQ(platform.fs.contents("C:\\BBS\\KOBRIX.RUN"), run_file);
      EXPECT_EQ(platform.fs.contents("C:\\BBS\\ONE.BAK"), "old list");
    } else {
      EXPECT_FALSE(platform.fs.has_file("C:\\BBS\\KOBRIX.RUN")) << c.records;
      EXPECT_NE(platform.fs.contents("C:\\BBS\\ONE.DIR").find("A.ZIP"), std::string::npos);
    }
  }
}

// kobrix's own files never enter the index or a listing: the run file lies
// in a FILESPEC directory while the scan runs.
TEST(RunSequenceTest, RunFileIsNoBoardFile) {
  TestPlatform platform;
  platform.fs.add_file("C:\\BBS\\KOBRIX.CFG",
                       "NAMEFILE C:\\BBS\\FIDX.DEF\r\nFILESPEC C:\\BBS\\*.*\r\n"
                       "FMSFILE C:\\LISTS\\ONE.DIR\r\n");
  platform.fs.add_directory("C:\\LISTS");
  ASSERT_EQ(run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG"), 0) << platform.terminal.output;
  const std::string listing = platform.fs.contents("C:\\LISTS\\ONE.DIR");
  EXPECT_NE(listing.find("KOBRIX.CFG"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("KOBRIX.RU"), std::string::npos) << listing;
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\FIDX.DEF").find("KOBRIX.RU"), std::string::npos);
  EXPECT_TRUE(contains(screen_lines(platform.terminal.output),
                       "Processing FileSpec C:\\BBS\\*.*                    1    Files Found"))
      << platform.terminal.output;
}

// The board appends an upload's line to the FMS file while a run works on
// it: once its backup has been copied (before the file is deleted), and
// once the file has been deleted (a new file). Either way the line is in
// the new FMS file.
class BoardAppends : public FileSystemWrapper {
 public:
  BoardAppends(FakeFileSystem& fs, bool after_delete)
      : FileSystemWrapper(fs), fake_(fs), after_delete_(after_delete) {}
  int copy_file(std::string_view source, std::string_view destination) override {
    int rc = FileSystemWrapper::copy_file(source, destination);
    if (!after_delete_ && destination == "C:\\BBS\\ONE.BAK") append();
    return rc;
  }
  int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) override {
    if (after_delete_ && name == "C:\\BBS\\ONE.SRT") append();
    return FileSystemWrapper::open(name, mode, file);
  }
  static constexpr char kLine[] =
      "UPLOAD.ZIP         9  06-15-26  Uploaded while the run worked        999";

 private:
  void append() {
    if (done_) return;
    done_ = true;
    std::string text = fake_.has_file("C:\\BBS\\ONE.DIR") ? fake_.contents("C:\\BBS\\ONE.DIR") : "";
    fake_.add_file("C:\\BBS\\ONE.DIR", text + std::string(kLine) + "\r\n");
  }
  FakeFileSystem& fake_;
  bool after_delete_;
  bool done_ = false;
};

TEST(RunSequenceTest, LineTheBoardAppendsDuringTheRunIsKept) {
  for (bool after_delete : {false, true}) {
    TestPlatform platform;
    platform.fs.add_file("C:\\BBS\\KOBRIX.CFG",
                         "LOGFILE C:\\BBS\\RUN.LOG\r\nNAMEFILE C:\\BBS\\FIDX.DEF\r\n"
                         "FILESPEC C:\\FILES\\*.*\r\nFMSFILE C:\\BBS\\ONE.DIR\r\n");
    platform.fs.add_file("C:\\FILES\\A.ZIP", "a");
    platform.fs.add_file("C:\\FILES\\UPLOAD.ZIP", "uploaded");
    platform.fs.add_file(
        "C:\\BBS\\ONE.DIR",
        "A.ZIP              1  06-01-26  The first upload                     999\r\n");
    BoardAppends board(platform.fs, after_delete);
    Platform p = platform.platform();
    EXPECT_EQ(run_kobrix(Platform{board, p.runner, p.clock, p.keyboard, p.terminal},
                         "C:\\BBS\\KOBRIX.CFG"),
              0)
        << platform.terminal.output;
    const std::string listing = platform.fs.contents("C:\\BBS\\ONE.DIR");
    EXPECT_NE(listing.find("The first upload"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Uploaded while the run worked"), std::string::npos)
        << after_delete << "\n"
        << listing;
  }
}

TEST(RunSequenceTest, ElapsedTimeRunsAcrossMidnight) {
  struct StepClock : FakeClock {
    DateTime now() override {
      DateTime t =
          calls++ == 0 ? DateTime{2026, 6, 15, 23, 59, 50} : DateTime{2026, 6, 16, 0, 0, 10};
      return t;
    }
    int calls = 0;
  };
  TestPlatform platform;
  StepClock clock;
  platform.fs.add_file("C:\\KOBRIX.CFG", "FILESPEC C:\\*.*\r\n");
  Platform p = platform.platform();
  Platform stepped{p.fs, p.runner, clock, p.keyboard, p.terminal};
  EXPECT_EQ(run_kobrix(stepped, "C:\\KOBRIX.CFG"), 0);
  EXPECT_TRUE(contains(screen_lines(platform.terminal.output), "Elapsed Time: 00:00:20"));
}

}  // namespace
}  // namespace kobrix
