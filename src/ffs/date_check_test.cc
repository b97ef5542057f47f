#include "ffs/date_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/run.h"
#include "ffs/bulletin.h"
#include "ffs/ffs_phases.h"
#include "platform/text.h"
#include "testing/fake_clock.h"
#include "testing/fake_command_runner.h"
#include "testing/fake_file_system.h"
#include "testing/fake_keyboard.h"
#include "testing/fake_terminal.h"

namespace kobrix {
namespace {

// 1948-01-01 to 2203-12-31 is year byte 0 to 255 (kDateAddedBaseYear + 255), so every date a name
// record can carry is walked.
TEST(SerialDayNumberTest, ConsecutiveDaysDifferByOneOverTheDateAddedRange) {
  using namespace std::chrono;
  const sys_days first = year{1948} / January / 1;
  const sys_days last = year{2203} / December / 31;
  float previous = serial_day_number(1948, 1, 1);
  // Anchors the first day to a fixed value, so the count cannot drift as a whole and still pass
  // the difference checks.
  EXPECT_EQ(previous, 2432554.0f);
  for (sys_days d = first + days{1}; d <= last; d += days{1}) {
    const year_month_day date{d};
    const float n = serial_day_number(static_cast<float>(static_cast<int>(date.year())),
                                      static_cast<float>(static_cast<unsigned>(date.month())),
                                      static_cast<float>(static_cast<unsigned>(date.day())));
    // Day numbers near 2.4 million stay below 2^24 and are exact whole numbers in float, so an
    // exact 1.0 difference is a fair demand; ASSERT stops at the first bad date and prints it.
    ASSERT_EQ(n - previous, 1.0f) << static_cast<int>(date.year()) << "-"
                                  << static_cast<unsigned>(date.month()) << "-"
                                  << static_cast<unsigned>(date.day());
    previous = n;
  }
}

TEST(DaysLeftTextTest, LeadingBlankOrMinus) {
  struct Case {
    float days;
    const char* text;
  } cases[] = {{5, " 5"}, {0, " 0"}, {-12, "-12"}, {2.5f, " 2.5"}, {-0.5f, "-.5"}};
  for (const Case& c : cases) EXPECT_EQ(days_left_text(c.days), c.text) << c.days;
}

using testing::HasSubstr;
using testing::Not;

constexpr const char* kNameBackup = "C:\\BBS\\FIDX.BAK";
constexpr const char* kLocationBackup = "C:\\BBS\\LIDX.BAK";
constexpr const char* kLogFile = "C:\\BBS\\KOBRIX.LOG";
// The log stamps "03-15 02:30:00" checked below come from this clock time.
const DateTime kToday{2024, 3, 15, 2, 30, 0};

// Calendar arithmetic through std::chrono crosses month and leap-day borders: 30 days before
// 2024-03-15 is 2024-02-14.
DateTime days_before_today(int n) {
  using namespace std::chrono;
  const year_month_day d{sys_days{year{kToday.year} / kToday.month / kToday.day} - days{n}};
  return {static_cast<int>(d.year()), static_cast<int>(static_cast<unsigned>(d.month())),
          static_cast<int>(static_cast<unsigned>(d.day()))};
}

// A name record of the RFM layout (21 bytes) for a file added `age` days ago.
std::string name_record(const std::string& name, int location, int age) {
  // For age 30 the three date bytes are 2024-1948 = 76, 2+31 = 33 and 14+31 = 45, after the
  // 12-character name and the 4-column right-aligned location.
  const DateTime added = days_before_today(age);
  std::string loc = std::to_string(location);
  return fit(name, 12) + std::string(4 - loc.size(), ' ') + loc +
         static_cast<char>(added.year - 1948) + static_cast<char>(added.month + 31) +
         static_cast<char>(added.day + 31) + "\r\n";
}

// 63 + "." + CR LF gives the 66 bytes of kLocationRecordLength.
std::string location_record(const std::string& directory) {
  return fit(directory, 63) + ".\r\n";
}

class DateCheckTest : public testing::Test {
 protected:
  // The members are declared before run_, so they are built first and the Platform built here
  // refers to live objects.
  DateCheckTest() : clock_(kToday), run_(Platform{fs_, runner_, clock_, keyboard_, terminal_}) {
    Settings& s = run_.configure();
    s.MAKERFM = true;
    s.offline_flag = true;
    s.LOGLEVEL = 2;
    s.FILESPEC = {{"C:\\FILES\\*.*", "C:\\OLD\\", "30"}, {"C:\\KEEP\\*.*", "", ""}};
    run_.ffs.name_backup = kNameBackup;
    run_.ffs.location_backup = kLocationBackup;
    run_.log.set_file(kLogFile);
    // The offline directory must exist; a missing one is reported as Error 3 (see
    // FaultsAreReportedAndTheRunGoesOn).
    fs_.add_directory("C:\\OLD");
    fs_.add_file(kLocationBackup, location_record("C:\\FILES\\") + location_record("C:\\KEEP\\"));
  }

  // Files in C:\FILES (location 1) added `age` days ago, and the name backup listing them.
  void index(const std::vector<std::pair<std::string, int>>& files) {
    std::string records;
    for (const auto& [name, age] : files) {
      // A fixed file time lets the tests confirm that a moved file keeps it.
      fs_.add_file("C:\\FILES\\" + name, "data of " + name, DateTime{2001, 2, 3, 4, 5, 6});
      records += name_record(name, 1, age);
    }
    fs_.add_file(kNameBackup, records);
  }

  std::string log() { return fs_.contents(kLogFile); }

  FakeFileSystem fs_;
  FakeCommandRunner runner_{fs_};
  FakeClock clock_;
  FakeKeyboard keyboard_;
  FakeTerminal terminal_;
  kobrix::Run run_;
};

// The age must exceed the offline days: DAY30 (30 days) stays, while DAY31 and DAY45 go. DAY45 has
// no extension and keeps its bare name in C:\OLD.
TEST_F(DateCheckTest, MovesFilesOnlineLongerThanTheOfflineDays) {
  index({{"DAY30.ZIP", 30}, {"DAY31.ZIP", 31}, {"DAY45", 45}});
  date_check_phase(run_);

  EXPECT_TRUE(fs_.has_file("C:\\FILES\\DAY30.ZIP"));
  EXPECT_FALSE(fs_.has_file("C:\\OLD\\DAY30.ZIP"));
  for (const char* name : {"DAY31.ZIP", "DAY45"}) {
    EXPECT_FALSE(fs_.has_file(std::string("C:\\FILES\\") + name)) << name;
    EXPECT_EQ(fs_.contents(std::string("C:\\OLD\\") + name), std::string("data of ") + name);
    const DateTime t = fs_.mtime(std::string("C:\\OLD\\") + name);
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
              (std::vector<int>{2001, 2, 3, 4, 5, 6}));
  }
  EXPECT_THAT(log(), HasSubstr("+ 03-15 02:30:00 Date Checking Files\r\n"));
  EXPECT_THAT(log(), HasSubstr("# 03-15 02:30:00 Moving Old File C:\\FILES\\DAY31.ZIP\r\n"));
  EXPECT_THAT(log(), HasSubstr("# 03-15 02:30:00 Moving Old File C:\\FILES\\DAY45\r\n"));
  // An unmoved file is not mentioned in the log at all.
  EXPECT_THAT(log(), Not(HasSubstr("DAY30")));
  // The record line shows the last record, its number at column 50 and the mark.
  EXPECT_THAT(run_.console.history(),
              testing::Contains("Date Checking DAY45" + std::string(31, ' ') + "3 MOVING"));
}

// A NEVERDELETE path is copied to the offline directory, and the original stays.
TEST_F(DateCheckTest, NeverDeleteFileIsCopiedButKept) {
  index({{"KEEP.ZIP", 40}});
  run_.configure().NEVERDELETE = {"C:\\FILES\\KEEP.ZIP"};
  date_check_phase(run_);
  EXPECT_TRUE(fs_.has_file("C:\\FILES\\KEEP.ZIP"));
  EXPECT_EQ(fs_.contents("C:\\OLD\\KEEP.ZIP"), "data of KEEP.ZIP");
}

// A file of the name already in the offline directory is never replaced:
// the same bytes there finish a move an earlier night began; a different
// file leaves both where they are, reported every night until resolved.
TEST_F(DateCheckTest, AMoveNeverReplacesADifferentFile) {
  // A partial earlier copy (a leading part of the source, even an empty file) is completed. A file
  // that differs, or is longer, blocks the move.
  struct Case {
    const char* name;
    const char* there;  // in C:\OLD beforehand; nullptr for nothing
    bool moved;
  } cases[] = {
      {"nothing there", nullptr, true},
      {"same bytes there", "data of A.ZIP", true},
      {"first part there", "data of", true},
      {"empty file there", "", true},
      {"different file there", "another A.ZIP", false},
      {"longer file there", "data of A.ZIP and more", false},
  };
  const std::string unable =
      "Unable to Move C:\\FILES\\A.ZIP to C:\\OLD\\A.ZIP (Error 80, a different file of that "
      "name is there)";
  for (const Case& c : cases) {
    // Clears what the previous case left in C:\OLD and in the log, so each case sees only its own
    // two nights.
    fs_.delete_file("C:\\OLD\\A.ZIP");
    fs_.delete_file(kLogFile);
    index({{"A.ZIP", 40}});
    if (c.there != nullptr) fs_.add_file("C:\\OLD\\A.ZIP", c.there);
    // Two runs show that the outcome holds and that a refused move is reported again on the second
    // night.
    for (int night = 1; night <= 2; ++night) {
      date_check_phase(run_);
      EXPECT_EQ(fs_.has_file("C:\\FILES\\A.ZIP"), !c.moved) << c.name;
      EXPECT_EQ(fs_.contents("C:\\OLD\\A.ZIP"), c.moved ? "data of A.ZIP" : c.there) << c.name;
    }
    EXPECT_EQ(log().find(unable) != std::string::npos, !c.moved) << c.name << log();
    if (!c.moved) {
      // The first and last occurrences differ only when the message was logged at least twice.
      EXPECT_NE(log().find(unable), log().rfind(unable)) << c.name;
    }
  }
}

TEST_F(DateCheckTest, OnlyRecordsOfAnEntryWithAnOfflinePathAreJudged) {
  fs_.add_file("C:\\KEEP\\OLD.ZIP", "x");
  fs_.add_file("C:\\FILES\\FAR.ZIP", "x");
  // Location 2 has no offline path; location 3 has no FILESPEC entry.
  fs_.add_file(kNameBackup, name_record("OLD.ZIP", 2, 400) + name_record("FAR.ZIP", 3, 400));
  date_check_phase(run_);
  EXPECT_TRUE(fs_.has_file("C:\\KEEP\\OLD.ZIP"));
  EXPECT_TRUE(fs_.has_file("C:\\FILES\\FAR.ZIP"));
  // Five files means nothing was created in C:\OLD.
  EXPECT_EQ(fs_.files().size(), 5u);  // the two, the two backups, the log
}

TEST_F(DateCheckTest, FilesAreAgedByTheEntryOfTheirOwnDirectory) {
  // C:\EMPTY found nothing in the previous run, so C:\FILES got location 1
  // while its entry is the second: the file still gets C:\FILES's 30 days,
  // and the entry at position 1 (no offline path) does not keep it online.
  run_.configure().FILESPEC = {{"C:\\EMPTY\\*.*", "", ""},
                               {"C:\\FILES\\*.ZIP", "C:\\OLD\\", "30"},
                               {"C:\\KEEP\\*.*", "C:\\OLD\\", "5"}};
  // NEW.ZIP (10 days) is under the 30 of its entry; OLD.ZIP (31) is over.
  index({{"OLD.ZIP", 31}, {"NEW.ZIP", 10}, {"README.TXT", 400}});
  date_check_phase(run_);
  EXPECT_TRUE(fs_.has_file("C:\\OLD\\OLD.ZIP"));
  EXPECT_TRUE(fs_.has_file("C:\\FILES\\NEW.ZIP"));
  // No entry takes README.TXT (the mask is *.ZIP): it is never aged.
  EXPECT_TRUE(fs_.has_file("C:\\FILES\\README.TXT"));
}

// Each case turns off one precondition and expects no trace at all: no move, no bulletin, an empty
// log and an empty console.
TEST_F(DateCheckTest, RunsOnlyInRfmStyleWithOfflineEntriesAndAPreviousIndex) {
  struct Case {
    const char* what;
    bool rfm, offline, backup;
  } cases[] = {{"plain style", false, true, true},
               {"no offline entry", true, false, true},
               {"first run", true, true, false}};
  for (const Case& c : cases) {
    FakeFileSystem fs;
    FakeClock clock(kToday);
    FakeCommandRunner runner(fs);
    // A fresh file system, clock and run for each case; the keyboard and terminal are shared with
    // the fixture.
    kobrix::Run run(Platform{fs, runner, clock, keyboard_, terminal_});
    // The fixture's settings are copied and then altered, so a positive bulletin setting is
    // present and only the tested condition can suppress the work.
    run.configure() = run_.settings;
    run.configure().MAKERFM = c.rfm;
    run.configure().offline_flag = c.offline;
    run.configure().bulletin_name = "C:\\BBS\\OFFLINE";
    run.configure().bulletin_days = "7";
    run.ffs = run_.ffs;
    run.log.set_file(kLogFile);
    fs.add_file("C:\\FILES\\A.ZIP", "x");
    fs.add_directory("C:\\OLD");
    fs.add_file(kLocationBackup, location_record("C:\\FILES\\"));
    if (c.backup) fs.add_file(kNameBackup, name_record("A.ZIP", 1, 100));
    date_check_phase(run);
    EXPECT_TRUE(fs.has_file("C:\\FILES\\A.ZIP")) << c.what;
    EXPECT_FALSE(fs.has_file("C:\\BBS\\OFFLINE")) << c.what;
    EXPECT_EQ(fs.contents(kLogFile), "") << c.what;
    EXPECT_TRUE(run.console.history().empty()) << c.what;
  }
}

// Days left is the offline days minus the age: age 23 gives 30 - 23 = 7, which is due within 7
// days.
TEST_F(DateCheckTest, BulletinListsFilesDueWithinTheBulletinDaysUpToSixty) {
  run_.configure().bulletin_name = "C:\\BBS\\OFFLINE.TXT";
  run_.configure().bulletin_days = "7";
  // 22 (8 days left) is not due; 23..30 are, and 31 is moved now (-1 left);
  // then 60 more files that are due, of which only the first 51 fit.
  std::vector<std::pair<std::string, int>> files = {{"EARLY.ZIP", 22}};
  for (int age = 23; age <= 31; ++age) files.push_back({"AGE" + std::to_string(age), age});
  for (int i = 1; i <= 52; ++i) files.push_back({"MORE" + std::to_string(i), 25});
  index(files);
  date_check_phase(run_);

  std::vector<BulletinEntry> expected;
  for (int age = 23; age <= 31; ++age) {
    expected.push_back({fit("AGE" + std::to_string(age), 12), days_left_text(30.0f - age)});
  }
  // The nine AGE files fill nine places, so 51 MORE files reach the limit of 60 and MORE52 is left
  // out.
  for (int i = 1; i <= 51; ++i) expected.push_back({fit("MORE" + std::to_string(i), 12), " 5"});
  ASSERT_EQ(expected.size(), 60u);
  const auto names = bulletin_file_names("C:\\BBS\\OFFLINE.TXT");
  // Every bulletin kind is written from the same list of entries.
  for (size_t kind = 0; kind < kBulletinKinds; ++kind) {
    EXPECT_EQ(fs_.contents(names[kind]), bulletin_text(static_cast<BulletinKind>(kind), expected))
        << names[kind];
  }
  // The zero shows as " 0" with a leading blank, and -1 takes that blank's column, hence 13 blanks
  // here and 12 below.
  EXPECT_THAT(fs_.contents(names[0]), HasSubstr("AGE30" + std::string(13, ' ') + "0    "));
  EXPECT_THAT(fs_.contents(names[0]), HasSubstr("AGE31" + std::string(12, ' ') + "-1    "));
  EXPECT_THAT(log(), HasSubstr("+ 03-15 02:30:00 Creating Bulletin C:\\BBS\\OFFLINE.TXT\r\n"));
  // The R kind takes the base name plus "R" before the extension, as the names listed in the fault
  // test show.
  EXPECT_THAT(run_.console.history(),
              testing::Contains(HasSubstr("Bulletin C:\\BBS\\OFFLINER.TXT")));
}

TEST_F(DateCheckTest, NoBulletinWithoutPositiveBulletinDays) {
  // Zero, a non-number and a negative all mean no bulletin, although A.ZIP (1 day left) would
  // otherwise be due.
  for (const char* days : {"0", "SOON", "-3"}) {
    run_.configure().bulletin_name = "C:\\BBS\\OFFLINE";
    run_.configure().bulletin_days = days;
    index({{"A.ZIP", 29}});
    date_check_phase(run_);
    EXPECT_FALSE(fs_.has_file("C:\\BBS\\OFFLINE")) << days;
    EXPECT_THAT(log(), Not(HasSubstr("Bulletin"))) << days;
  }
}

// A.ZIP (31 days, over 30) and B.ZIP (11 days, over 10) are both due, so every failure path is
// reached within one run.
TEST_F(DateCheckTest, FaultsAreReportedAndTheRunGoesOn) {
  // The offline directory is missing, the offline path of the second entry
  // is the file's own directory, and the bulletin directory is missing.
  run_.configure().FILESPEC[0].offline_path = "C:\\GONE\\";
  // With the offline path equal to its own directory, the copy would land on the source itself and
  // is refused.
  run_.configure().FILESPEC[1] = {"C:\\KEEP\\*.*", "C:\\KEEP\\", "10"};
  run_.configure().bulletin_name = "C:\\NOBBS\\OFFLINE.TXT";
  run_.configure().bulletin_days = "7";
  fs_.add_file("C:\\FILES\\A.ZIP", "a");
  fs_.add_file("C:\\KEEP\\B.ZIP", "b");
  fs_.add_file(kNameBackup, name_record("A.ZIP", 1, 31) + name_record("B.ZIP", 2, 11));
  date_check_phase(run_);

  EXPECT_EQ(fs_.contents("C:\\FILES\\A.ZIP"), "a");
  EXPECT_EQ(fs_.contents("C:\\KEEP\\B.ZIP"), "b");
  EXPECT_THAT(log(), HasSubstr("! 03-15 02:30:00 Unable to Move C:\\FILES\\A.ZIP to "
                               "C:\\GONE\\A.ZIP (Error 3, path not found)"));
  EXPECT_THAT(log(), HasSubstr("Unable to Move C:\\KEEP\\B.ZIP to C:\\KEEP\\B.ZIP"));
  // Each of the four bulletin files fails on its own and is reported both in the log and on the
  // console.
  for (const char* name : {"OFFLINE.TXT", "OFFLINEG.TXT", "OFFLINEC.TXT", "OFFLINER.TXT"}) {
    const std::string path = std::string("C:\\NOBBS\\") + name;
    EXPECT_THAT(log(), HasSubstr("! 03-15 02:30:00 Unable to Write Bulletin " + path +
                                 " (Error 3, path not found)"));
    EXPECT_THAT(run_.console.history(),
                testing::Contains(HasSubstr("Unable to Write Bulletin " + path)));
  }
}

// The C kind is written through a .$$$ temporary. When that write fails, the old bulletin
// survives, the temporary is gone, and the other kinds are still written.
TEST_F(DateCheckTest, AFailedBulletinWriteLeavesNoHalfFile) {
  run_.configure().bulletin_name = "C:\\BBS\\OFFLINE";
  run_.configure().bulletin_days = "7";
  fs_.add_file("C:\\BBS\\OFFLINEC", "old bulletin");
  fs_.fail_writes_to("C:\\BBS\\OFFLINEC.$$$", kDiskFull);
  index({{"A.ZIP", 29}});
  date_check_phase(run_);
  EXPECT_EQ(fs_.contents("C:\\BBS\\OFFLINEC"), "old bulletin");
  EXPECT_FALSE(fs_.has_file("C:\\BBS\\OFFLINEC.$$$"));
  EXPECT_THAT(fs_.contents("C:\\BBS\\OFFLINER"), HasSubstr("{SO{NS"));
  EXPECT_THAT(log(), HasSubstr("Unable to Write Bulletin C:\\BBS\\OFFLINEC (Error 39, disk full)"));
}

}  // namespace
}  // namespace kobrix
