#include "core/run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/config.h"
#include "testing/test_run.h"

namespace kobrix {
namespace {

TEST(LogTest, LineFormat) {
  struct Case {
    const char* prefix;
    const char* message;
    DateTime at;
    const char* line;
  } cases[] = {
      {"+",
       "Begin KOBRIX version 3.0",
       {1994, 6, 15, 22, 14, 3},
       "+ 06-15 22:14:03 Begin KOBRIX version 3.0\r\n"},
      {":", "x", {2026, 3, 1, 9, 5, 7}, ": 03-01 09:05:07 x\r\n"},
      {"", "no prefix", {2026, 12, 31, 0, 0, 0}, "12-31 00:00:00 no prefix\r\n"},
      {"!", "", {2026, 1, 1, 1, 1, 1}, "\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(log_line(c.prefix, c.message, c.at), c.line);
}

TEST(LogTest, AppendsAndSkipsWhatCannotBeWritten) {
  TestPlatform platform;
  platform.fs.add_file("C:\\BBS\\RUN.LOG", "old\r\n");
  Log log(platform.fs, platform.clock);
  log.write("+", "not logged: no file");
  log.set_file("C:\\BBS\\RUN.LOG");
  log.write("+", "one");
  log.write("", "");
  log.set_file("C:\\NOSUCH\\RUN.LOG");
  log.write("+", "skipped");
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\RUN.LOG"), "old\r\n+ 06-15 22:14:03 one\r\n\r\n");
  EXPECT_EQ(platform.fs.files(), std::vector<std::string>{"C:\\BBS\\RUN.LOG"});
}

TEST(LogTest, LevelsSelectTheLines) {
  for (int level : {0, 1, 2, 3}) {
    TestPlatform platform;
    kobrix::Run run(platform.platform());
    run.configure().LOGLEVEL = level;
    run.log.set_file("C:\\RUN.LOG");
    run.log_always("!", "always");
    run.log_detail("+", "detail");
    run.log_duplicate("!", "duplicate");
    std::string log = platform.fs.contents("C:\\RUN.LOG");
    EXPECT_NE(log.find("always"), std::string::npos) << level;
    EXPECT_EQ(log.find("detail") != std::string::npos, level >= 2) << level;
    EXPECT_EQ(log.find("duplicate") != std::string::npos, level == 1 || level == 3) << level;
  }
}

// A run in the middle of its second FMS file: the index was rebuilt (its
// backups are there), the FMS file and the listing were backed up and their
// working files exist.
class AbortTest : public testing::Test {
 protected:
  AbortTest() : run(platform.platform()) {
    FakeFileSystem& fs = platform.fs;
    for (const char* name : {"FIDX", "LIDX", "FIDXT"}) {
      fs.add_file(std::string("C:\\BBS\\") + name + ".DEF", "new");
      fs.add_file(std::string("C:\\BBS\\") + name + ".BAK", std::string("old ") + name);
    }
    fs.add_file("C:\\BBS\\FIDX.WRK", "work");
    fs.add_file("C:\\BBS\\TWO.BAK", "old two");
    fs.add_file("C:\\BBS\\ALL.BAK", "old listing");
    fs.add_file("C:\\BBS\\ALL.DIR", "half a listing");
    for (const char* ext : {".SRT", ".EXT", ".WRK"})
      fs.add_file(std::string("C:\\BBS\\TWO") + ext, "x");
    fs.add_file("C:\\BBS\\ONE.DIR", "new one");
    fs.add_file("C:\\BBS\\ONE.BAK", "old one");
    for (const char* line : {"LOGFILE C:\\BBS\\RUN.LOG", "NAMEFILE C:\\BBS\\FIDX.DEF",
                             "LOCATIONFILE C:\\BBS\\LIDX.DEF", "TABFILE C:\\BBS\\FIDXT.DEF",
                             "FMSALPHA C:\\BBS\\ALL.DIR"}) {
      apply_configuration_line(run, line);
    }
    run.ffs = {"C:\\BBS\\FIDX.BAK", "C:\\BBS\\LIDX.BAK", "C:\\BBS\\FIDXT.BAK", "C:\\BBS\\FIDX.WRK"};
    run.current_fms = "C:\\BBS\\TWO.DIR";
    run.fms = {"C:\\BBS\\TWO.BAK", "C:\\BBS\\TWO.SRT", "C:\\BBS\\TWO.EXT", "C:\\BBS\\TWO.WRK",
               "C:\\BBS\\ALL.BAK"};
    for (const char* name : {"FIDX.DEF", "LIDX.DEF", "FIDXT.DEF", "TWO.DIR", "ALL.DIR"}) {
      std::string file = std::string("C:\\BBS\\") + name;
      run.note_backed_up(file, file.substr(0, file.size() - 4) + ".BAK");
    }
  }

  int poll_until_stopped() {
    try {
      for (int i = 0; i < 10; ++i) run.poll();
    } catch (const RunStop& stop) {
      return run.complete_stop(stop);
    }
    return -1;
  }

  TestPlatform platform;
  kobrix::Run run;
};

TEST_F(AbortTest, EscPutsTheBackupsBackAndEndsWith255) {
  platform.keyboard.keys = {'a', -1, kKeyEsc, kKeyEsc};
  EXPECT_EQ(poll_until_stopped(), 255);
  EXPECT_EQ(platform.keyboard.polls, 3);  // other keys are consumed and lost

  EXPECT_EQ(platform.fs.files(),
            (std::vector<std::string>{"C:\\BBS\\ALL.DIR", "C:\\BBS\\FIDX.DEF", "C:\\BBS\\FIDXT.DEF",
                                      "C:\\BBS\\LIDX.DEF", "C:\\BBS\\ONE.BAK", "C:\\BBS\\ONE.DIR",
                                      "C:\\BBS\\RUN.LOG", "C:\\BBS\\TWO.DIR"}));
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\FIDX.DEF"), "old FIDX");
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\TWO.DIR"), "old two");
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\ALL.DIR"), "old listing");
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\ONE.DIR"), "new one");

  // Restores are logged at level 2 only; the closing lines at every level.
  EXPECT_EQ(crlf_lines(platform.fs.contents("C:\\BBS\\RUN.LOG")),
            (std::vector<std::string>{"+ 06-15 22:14:03 Begin KOBRIX version 3.0",
                                      "! 06-15 22:14:03 aborted from keyboard",
                                      "+ 06-15 22:14:03 End KOBRIX version 3.0", ""}));
  EXPECT_EQ(screen_lines(platform.terminal.output),
            (std::vector<std::string>{"", "", "Restoring C:\\BBS\\FIDX.DEF",
                                      "Restoring C:\\BBS\\LIDX.DEF", "Restoring C:\\BBS\\FIDXT.DEF",
                                      "Restoring C:\\BBS\\TWO.DIR", "Restoring C:\\BBS\\ALL.DIR",
                                      "", " \u2261KOBRIX Aborted!\u2261"}));
}

// A put-back that fails makes the stop a host failure: the message names
// it, the exit code is 1 and its backup stays.
TEST_F(AbortTest, BackupStaysWhenItsCopyFails) {
  platform.fs.fail_writes_to("C:\\BBS\\LIDX.DEF", kAccessDenied);
  run.configure().LOGLEVEL = 2;
  platform.keyboard.keys = {kKeyEsc};
  EXPECT_EQ(poll_until_stopped(), 1);
  EXPECT_EQ(platform.terminal.errors,
            "Restoring C:\\BBS\\LIDX.DEF failed (access denied)! The run file keeps it for the "
            "next run\n");
  EXPECT_TRUE(platform.fs.has_file("C:\\BBS\\LIDX.BAK"));
  EXPECT_FALSE(platform.fs.has_file("C:\\BBS\\FIDX.BAK"));
  EXPECT_FALSE(platform.fs.has_file("C:\\BBS\\FIDXT.BAK"));
  std::string log = platform.fs.contents("C:\\BBS\\RUN.LOG");
  EXPECT_NE(log.find("+ 06-15 22:14:03 Restoring C:\\BBS\\LIDX.DEF\r\n"), std::string::npos);
}

// The line-length stop: the working files go, the FMS file and the listing
// are put back and their backups stay, the index stays as rebuilt, the
// closing lines are logged.
TEST_F(AbortTest, ListingStopPutsBackTheListingAndKeepsTheBackups) {
  int code = -1;
  try {
    run.stop(1, kobrix::Run::PutBack::kListing);
  } catch (const RunStop& stop) {
    code = run.complete_stop(stop);
  }
  EXPECT_EQ(code, 1);
  FakeFileSystem& fs = platform.fs;
  EXPECT_EQ(fs.contents("C:\\BBS\\FIDX.DEF"), "new");
  EXPECT_EQ(fs.contents("C:\\BBS\\TWO.DIR"), "old two");
  EXPECT_EQ(fs.contents("C:\\BBS\\ALL.DIR"), "old listing");
  for (const char* name : {"FIDX.BAK", "TWO.BAK", "ALL.BAK"}) {
    EXPECT_TRUE(fs.has_file(std::string("C:\\BBS\\") + name)) << name;
  }
  for (const char* name : {"FIDX.WRK", "TWO.SRT", "TWO.EXT", "TWO.WRK"}) {
    EXPECT_FALSE(fs.has_file(std::string("C:\\BBS\\") + name)) << name;
  }
  std::vector<std::string> log = crlf_lines(fs.contents("C:\\BBS\\RUN.LOG"));
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "+ 06-15 22:14:03 End KOBRIX version 3.0");
  EXPECT_EQ(platform.terminal.errors, "");
}

// A put-back that fails during a stop that would end with 0 (an empty scan
// on a full disk): exit code 1, the message on the error stream, and the
// run file names what is left, so that the next run puts it back.
TEST_F(AbortTest, PutBackThatFailsStaysInTheRunFile) {
  run.config_name = "C:\\BBS\\KOBRIX.CFG";
  run.note_backed_up("C:\\BBS\\TWO.DIR", "C:\\BBS\\TWO.BAK");
  ASSERT_TRUE(platform.fs.has_file("C:\\BBS\\KOBRIX.RUN"));
  platform.fs.fail_writes_to("C:\\BBS\\TWO.DIR", kDiskFull);
  int code = -1;
  try {
    run.stop(0, kobrix::Run::PutBack::kEverything);
  } catch (const RunStop& stop) {
    code = run.complete_stop(stop);
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(platform.terminal.errors,
            "Restoring C:\\BBS\\TWO.DIR failed (disk full)! The run file keeps it for the next "
            "run\n");
  const std::string backup_size = std::to_string(platform.fs.contents("C:\\BBS\\TWO.BAK").size());
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\KOBRIX.RUN"),
            "KOBRIX RUN\r\nR\tC:\\BBS\\TWO.DIR\tC:\\BBS\\TWO.BAK\t" + backup_size + "\r\n");
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\FIDX.DEF"), "old FIDX");

  platform.fs.fail_writes_to("C:\\BBS\\TWO.DIR", kOk);  // room again
  kobrix::Run next(platform.platform());
  next.config_name = run.config_name;
  kobrix::Run::NamedFiles named;
  named.backed_up.insert({"C:\\BBS\\TWO.DIR", "C:\\BBS\\TWO.BAK"});
  next.recover_unfinished_run(named);
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\TWO.DIR"), "old two");
  EXPECT_FALSE(platform.fs.has_file("C:\\BBS\\KOBRIX.RUN"));
}

// A run that has taken over no file yet puts nothing back, whatever
// backups and working files lie around.
TEST_F(AbortTest, NothingToRestoreBeforeThePhasesBegin) {
  kobrix::Run early(platform.platform());
  early.configure() = run.settings;
  early.log.set_file("C:\\BBS\\RUN.LOG");
  platform.keyboard.keys = {kKeyEsc};
  std::vector<std::string> before = platform.fs.files();
  try {
    early.poll();
  } catch (const RunStop& stop) {
    EXPECT_EQ(early.complete_stop(stop), 255);
  }
  EXPECT_EQ(platform.fs.files(), before);
}

TEST_F(AbortTest, HostFailureShowsLogsRestoresAndEndsWith1) {
  int code = -1;
  try {
    run.check(kOk, "Nothing");
    run.check(kDiskFull, "Writing C:\\BBS\\FIDX.DEF");
  } catch (const RunStop& stop) {
    code = run.complete_stop(stop);
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(platform.fs.contents("C:\\BBS\\FIDX.DEF"), "old FIDX");
  EXPECT_FALSE(platform.fs.has_file("C:\\BBS\\FIDX.WRK"));
  std::vector<std::string> log = crlf_lines(platform.fs.contents("C:\\BBS\\RUN.LOG"));
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[1], "! 06-15 22:14:03 Writing C:\\BBS\\FIDX.DEF failed (disk full)!");
  EXPECT_NE(platform.terminal.output.find("\n Writing C:\\BBS\\FIDX.DEF failed (disk full)!\n"),
            std::string::npos);
}

// A stop puts back only the files the run has taken over: a file it created
// goes, a backup of an earlier run (or one this run could not finish) is
// never copied over a file the run has not changed.
TEST(RunTest, StopPutsBackOnlyWhatTheRunTookOver) {
  TestPlatform platform;
  kobrix::Run run(platform.platform());
  FakeFileSystem& fs = platform.fs;
  fs.add_file("C:\\BBS\\FIDX.DEF", "half a new index");
  fs.add_file("C:\\BBS\\LIDX.DEF", "untouched");
  fs.add_file("C:\\BBS\\LIDX.BAK", "two runs ago");
  fs.add_file("C:\\BBS\\FIDXT.DEF", "new");
  fs.add_file("C:\\BBS\\FIDXT.BAK", "old");
  for (const char* line : {"NAMEFILE C:\\BBS\\FIDX.DEF", "LOCATIONFILE C:\\BBS\\LIDX.DEF",
                           "TABFILE C:\\BBS\\FIDXT.DEF"}) {
    apply_configuration_line(run, line);
  }
  run.ffs = {"C:\\BBS\\FIDX.BAK", "C:\\BBS\\LIDX.BAK", "C:\\BBS\\FIDXT.BAK", "C:\\BBS\\FIDX.WRK"};
  run.note_created("C:\\BBS\\FIDX.DEF");
  run.note_backed_up("C:\\BBS\\FIDXT.DEF", "C:\\BBS\\FIDXT.BAK");
  try {
    run.fatal("Writing C:\\BBS\\FIDX.DEF", kDiskFull);
  } catch (const RunStop& stop) {
    EXPECT_EQ(run.complete_stop(stop), 1);
  }
  EXPECT_EQ(fs.files(), (std::vector<std::string>{"C:\\BBS\\FIDXT.DEF", "C:\\BBS\\LIDX.BAK",
                                                  "C:\\BBS\\LIDX.DEF"}));
  EXPECT_EQ(fs.contents("C:\\BBS\\FIDXT.DEF"), "old");
  EXPECT_EQ(fs.contents("C:\\BBS\\LIDX.DEF"), "untouched");
  EXPECT_EQ(platform.terminal.errors, "Writing C:\\BBS\\FIDX.DEF failed (disk full)!\n");
}

// A copy that could not write all it read ran out of room: the message says
// so as the manual does.
TEST(RunTest, ShortCopyIsReportedAsDiskFull) {
  TestPlatform platform;
  kobrix::Run run(platform.platform());
  try {
    run.fatal("Backing up C:\\BBS\\FIDX.DEF", kCopyShortWrite);
  } catch (const RunStop& stop) {
    EXPECT_EQ(run.complete_stop(stop), 1);
  }
  EXPECT_EQ(platform.terminal.errors, "Backing up C:\\BBS\\FIDX.DEF failed (disk full)!\n");
}

// A sort that fails stops the run: what follows relies on the order.
TEST(RunTest, SorterThatFailsStopsTheRun) {
  struct Case {
    int result;
    int exit_code;
  } cases[] = {{kOk, -1}, {kDiskFull, 1}, {kFileNotFound, 1}};
  for (const Case& c : cases) {
    TestPlatform platform;
    platform.builtins.add("QSORT", [&](FileSystem&, const std::vector<std::string>&,
                                       const std::string&) { return c.result; });
    kobrix::Run run(platform.platform());
    int code = -1;
    try {
      run.run_sorter("C:\\BBS\\FIDX.WRK", "/2:12");
    } catch (const RunStop& stop) {
      code = run.complete_stop(stop);
    }
    EXPECT_EQ(code, c.exit_code) << c.result;
    EXPECT_EQ(platform.runner.lines, std::vector<std::string>{"QSORT C:\\BBS\\FIDX.WRK /2:12"});
  }
}

TEST(RunTest, CommandsGetTheRunsOptions) {
  TestPlatform platform;
  kobrix::Run run(platform.platform());
  for (const char* line : {"WORKDIR D:\\TMP", "NOSWAP", "USEXMS"})
    apply_configuration_line(run, line);
  run.run_command("QSORT C:\\BBS\\FIDX.WRK", "C:\\SCRATCH\\");
  ASSERT_EQ(platform.runner.lines, std::vector<std::string>{"QSORT C:\\BBS\\FIDX.WRK"});
  const CommandOptions& o = platform.runner.options.back();
  EXPECT_EQ(o.workdir, "D:\\TMP");
  EXPECT_TRUE(o.noswap);
  EXPECT_TRUE(o.use_xms);
  EXPECT_FALSE(o.use_ems);
  EXPECT_EQ(o.current_directory, "C:\\SCRATCH\\");
  EXPECT_TRUE(o.show_errors);
  // An archiver's own error output only at the most detailed log level.
  for (int level : {0, 2, 3}) {
    run.configure().LOGLEVEL = level;
    EXPECT_EQ(run.command_options().show_errors, level >= 3) << level;
  }
}

// A SORTER that cannot be found is named as the program that is missing,
// not as the file it was to sort.
TEST(RunTest, MissingSorterIsNamed) {
  TestPlatform platform;
  platform.runner.missing = {"MYSORT"};
  kobrix::Run run(platform.platform());
  run.configure().SORTER = "MYSORT";
  int code = -1;
  try {
    run.run_sorter("C:\\BBS\\FIDX.WRK", "/2:12");
  } catch (const RunStop& stop) {
    code = run.complete_stop(stop);
  }
  EXPECT_EQ(code, 1);
  EXPECT_EQ(platform.terminal.errors,
            "Sorting C:\\BBS\\FIDX.WRK failed (SORTER program MYSORT not found)!\n");
}

}  // namespace
}  // namespace kobrix
