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
