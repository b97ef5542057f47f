#include "run/run_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ffs/qsort.h"
#include "run/test_run.h"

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
  EXPECT_EQ(platform.fs.files(), std::vector<std::string>{"C:\\BBS\\FIDX.DEF"});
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

// A small board: an old index, an FMS file, three files in two directories.
const std::map<std::string, std::string> kBoard = {
    {"C:\\BBS\\KOBRIX.CFG",
     "NAMEFILE C:\\BBS\\FIDX.DEF\r\nLOCATIONFILE C:\\BBS\\LIDX.DEF\r\n"
     "TABFILE C:\\BBS\\FIDXT.DEF\r\nFILESPEC C:\\FILES\\*.* /S\r\n"
     "FMSFILE C:\\BBS\\ONE.DIR\r\nFMSMISSING Gone\r\n"},
    {"C:\\BBS\\FIDX.DEF", "old name file\r\n"},
    {"C:\\BBS\\LIDX.DEF", "old location file\r\n"},
    {"C:\\BBS\\FIDXT.DEF", "old tab file"},
    {"C:\\BBS\\ONE.DIR", std::string("B.TXT", 5) + std::string(77, ' ') + "\r\n"},
    {"C:\\FILES\\A.ZIP", "a"},
    {"C:\\FILES\\SUB\\B.TXT", "b"},
    {"C:\\FILES\\SUB\\C.TXT", "c"},
};

// The precious files of kBoard: what the run rewrites and must put back.
const char* const kPrecious[] = {"C:\\BBS\\FIDX.DEF", "C:\\BBS\\LIDX.DEF", "C:\\BBS\\FIDXT.DEF",
                                 "C:\\BBS\\ONE.DIR"};

// Esc at every poll of a whole run, one run per poll: wherever the run
// stops, the index files and the FMS file read as before the run, and no
// working file is left. Run once on a fresh board and once with the backups
// an earlier run left, which must never be put back by this run's abort.
class EscAtAnyPollTest : public testing::TestWithParam<bool> {};

TEST_P(EscAtAnyPollTest, PutsTheBoardBack) {
  std::map<std::string, std::string> board = kBoard;
  if (GetParam()) {
    for (const char* name : kPrecious) {
      std::string backup = std::string(name).replace(std::string(name).size() - 4, 4, ".BAK");
      board[backup] = "two runs ago";
    }
  }
  int n = 1;
  for (;; ++n) {
    TestPlatform platform;
    register_qsort(platform.builtins);
    for (const auto& [name, contents] : board) platform.fs.add_file(name, contents);
    platform.keyboard.esc_after_polls = n;
    int code = run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG");
    if (code == 0) break;
    ASSERT_EQ(code, 255) << "Esc at poll " << n;
    for (const char* name : kPrecious) {
      EXPECT_EQ(platform.fs.contents(name), board[name]) << name << ", Esc at poll " << n;
    }
    for (const std::string& name : platform.fs.files()) {
      EXPECT_TRUE(board.count(name) != 0) << name << " left, Esc at poll " << n;
    }
    ASSERT_LT(n, 100000);
  }
  EXPECT_GT(n, 10);
}

INSTANTIATE_TEST_SUITE_P(RunSequence, EscAtAnyPollTest, testing::Bool());

// The n-th write of a run fails (a full disk), for every n, once alone and
// once with every later write failing too: nothing is lost. After a single
// failure every index and FMS file reads as before the run or as after a
// complete run; when the restore cannot write either, the backup still holds
// what the file held before.
class WriteFailureTest : public testing::TestWithParam<bool> {};

// The CR LF lines of a file in byte order.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST_P(WriteFailureTest, LeavesEveryFileWholeOrAsBefore) {
  const bool persistent = GetParam();
  auto run_with_failure = [&](int n, std::map<std::string, std::string>& result) {
    TestPlatform platform;
    register_qsort(platform.builtins);
    for (const auto& [name, contents] : kBoard) platform.fs.add_file(name, contents);
    platform.fs.fail_nth_write(n, kDiskFull, persistent);
    int code = run_kobrix(platform.platform(), "C:\\BBS\\KOBRIX.CFG");
    result.clear();
    for (const std::string& name : platform.fs.files()) result[name] = platform.fs.contents(name);
    return std::make_pair(code, platform.fs.write_count() >= n);
  };
  std::map<std::string, std::string> complete;
  ASSERT_EQ(run_with_failure(0, complete).first, 0);
  int n = 1;
  for (;; ++n) {
    std::map<std::string, std::string> result;
    auto [code, failed] = run_with_failure(n, result);
    if (!failed) break;
    // Failures the steps may ignore (a delete, a log line) let the run end.
    EXPECT_TRUE(code == 0 || code == 1) << "code " << code << ", write " << n;
    for (const char* name : kPrecious) {
      bool as_before = result.count(name) && result[name] == kBoard.at(name);
      bool as_after = result.count(name) && result[name] == complete[name];
      std::string backup = std::string(name).replace(std::string(name).size() - 4, 4, ".BAK");
      bool in_backup = persistent && result.count(backup) && result[backup] == kBoard.at(name);
      // A sorter whose write fails leaves its file as it was, and its result
      // is not examined: the FMS file then holds the same lines unsorted.
      bool unsorted = result.count(name) && lines_of(result[name]) == lines_of(complete[name]);
      EXPECT_TRUE(as_before || as_after || in_backup || unsorted) << name << ", write " << n;
    }
    ASSERT_LT(n, 100000);
  }
  EXPECT_GT(n, 10);
}

INSTANTIATE_TEST_SUITE_P(RunSequence, WriteFailureTest, testing::Bool());

}  // namespace
}  // namespace kobrix
