/*
 * Checks the configuration reader through its public calls. Each parameterised case applies its
 * lines to a new Run over a TestPlatform and checks the settings, so every setting the case does
 * not name shows its default. The other tests read a file through a LineReader, watch the log file
 * and console, fill lists past their limit, run derive_settings and check the keyword table
 * itself.
 */
#include "app/config.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/config_keywords.h"
#include "ffs/ffs_records.h"
#include "testing/test_run.h"

namespace kobrix {
namespace {

// The name becomes the test's name through the last argument of INSTANTIATE_TEST_SUITE_P, so it
// must be unique and made of letters, digits and underscores.
struct ConfigCase {
  const char* name;
  std::vector<std::string> lines;
  std::function<void(const Settings&)> check;
};

class ConfigLineTest : public testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigLineTest, SetsTheSettings) {
  // A fresh platform and Run per case keep the cases apart; the check sees the settings without
  // derive_settings having run.
  TestPlatform platform;
  kobrix::Run run(platform.platform());
  for (const std::string& line : GetParam().lines) apply_configuration_line(run, line);
  GetParam().check(run.settings);
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, ConfigLineTest,
    testing::Values(
        ConfigCase{"KeywordComparedUpperCasedValueUpperCased",
                   {"logfile c:\\bbs\\run.log", "  NAMEFILE X.DEF", "*TABFILE A", ";TABFILE B", ""},
                   [](const Settings& s) {
                     EXPECT_EQ(s.LOGFILE, "C:\\BBS\\RUN.LOG");
                     // The leading blanks keep the NAMEFILE line from matching, and the "*" and
                     // ";" lines are comments, so both names keep their defaults.
                     EXPECT_EQ(s.NAMEFILE, "FIDX.DEF");
                     EXPECT_EQ(s.TABFILE, "FIDXT.DEF");
                   }},
        ConfigCase{"KeywordsWithTheirBlank",
                   {"FMSALPHA listing.txt", "FMSALPHAHEADER \\FMS TOP", "FMSEXTRA 5"},
                   [](const Settings& s) {
                     EXPECT_EQ(s.FMSALPHA, "LISTING.TXT");
                     EXPECT_EQ(s.FMSALPHAHEADER, "\\FMS TOP");
                     EXPECT_EQ(s.FMSEXTRA, 5);
                   }},
        ConfigCase{"KeywordsWithoutTheirBlankMatchNothing",
                   {"FMSALPHALISTING.TXT", "FMSEXTRA5"},
                   [](const Settings& s) {
                     // "FMSALPHALISTING.TXT" lacks the blank of "FMSALPHA " and does not begin
                     // "FMSALPHAHEADER", so nothing matches and the defaults stay.
                     EXPECT_EQ(s.FMSALPHA, "");
                     EXPECT_EQ(s.FMSALPHAHEADER, "\\FMS TOP NOSORT");
                     EXPECT_EQ(s.FMSEXTRA, 0);
                   }},
        ConfigCase{"AnyOtherSeparatorBelongsToTheValue",
                   {"SORTER=qsort", "LOGLEVEL=2", "DATESORT\t/1"},
                   [](const Settings& s) {
                     // Only blanks are trimmed: "=qsort" becomes "=QSORT", "=2" converts to 0, and
                     // the tab stays in front of "/1".
                     EXPECT_EQ(s.SORTER, "=QSORT");
                     EXPECT_EQ(s.LOGLEVEL, 0);
                     EXPECT_EQ(s.DATESORT, "\t/1");
                   }},
        ConfigCase{"NumbersRoundHalfToEvenAndAreCapped",
                   {"LOGLEVEL 3.5", "FMSDESCLEN 2.5", "MAXEXTENDEDLINES 250", "FMSCATLEN 99999",
                    "FMSEXTRA -99999"},
                   [](const Settings& s) {
                     // 3.5 rounds to 4 and 2.5 to 2, half to even; 99999 and -99999 are held to
                     // 32767 and -32768, and 250 is held to the cap of 199.
                     EXPECT_EQ(s.LOGLEVEL, 4);
                     EXPECT_EQ(s.FMSDESCLEN, 2);
                     EXPECT_EQ(s.MAXEXTENDEDLINES, 199);
                     EXPECT_EQ(s.FMSCATLEN, 32767);
                     EXPECT_EQ(s.FMSEXTRA, -32768);
                   }},
        ConfigCase{"NoNumberGivesZero",
                   {"LOGLEVEL x", "MAXEXTENDEDLINES 1 9 9"},
                   [](const Settings& s) {
                     EXPECT_EQ(s.LOGLEVEL, 0);
                     // "1 9 9" converts to 199, which the cap leaves as it is.
                     EXPECT_EQ(s.MAXEXTENDEDLINES, 199);
                   }},
        ConfigCase{"FlagsIgnoreTheirValue",
                   {"NOSWAP NO", "MAKERFM off", "GIF", "KEEPEXTENDED 0"},
                   [](const Settings& s) {
                     EXPECT_TRUE(s.NOSWAP);
                     EXPECT_TRUE(s.MAKERFM);
                     // MAKERFM changes the record layout, whose name_length becomes 21.
                     EXPECT_EQ(record_layout(s).name_length, 21u);
                     EXPECT_TRUE(s.GIF);
                     EXPECT_TRUE(s.KEEPEXTENDED);
                     // USEEMS was never given, so it keeps its default, off.
                     EXPECT_FALSE(s.USEEMS);
                   }},
        ConfigCase{"ExtractionCommandsGetABlankOnlyFromTheFile",
                   {"ZIPCOMMAND  pkunzip -o  ", "ARCCOMMAND"},
                   [](const Settings& s) {
                     // Inner double blanks stay, outer ones go and one blank is appended; a bare
                     // ARCCOMMAND gives a single blank, and PAKCOMMAND keeps its default, which
                     // has no blank.
                     EXPECT_EQ(s.ZIPCOMMAND, "pkunzip -o ");
                     EXPECT_EQ(s.ARCCOMMAND, " ");
                     EXPECT_EQ(s.PAKCOMMAND, "PKUNPAK");
                   }},
        ConfigCase{"FurtherArchiversAreUnsetUntilNamed",
                   {"LZHCOMMAND lha e", "arjcommand  ARJ e -y ", "7ZCOMMAND 7Z"},
                   [](const Settings& s) {
                     EXPECT_EQ(s.LZHCOMMAND, "lha e ");
                     EXPECT_EQ(s.ARJCOMMAND, "ARJ e -y ");
                     // RARCOMMAND and ZOOCOMMAND were never named and stay empty, while ZIPCOMMAND
                     // keeps its default.
                     EXPECT_EQ(s.RARCOMMAND, "");
                     EXPECT_EQ(s.ZOOCOMMAND, "");
                     EXPECT_EQ(s.SEVENZIPCOMMAND, "7Z ");
                     EXPECT_EQ(s.ZIPCOMMAND, "PKUNZIP");
                   }},
        ConfigCase{"DupePathAloneDeletesForTheRestOfTheRun",
                   {"FMSDUPEPATH", "FMSDUPEPATH d:\\dupes"},
                   [](const Settings& s) {
                     // The later line with a path sets FMSDUPEPATH without turning deletion off
                     // again.
                     EXPECT_TRUE(s.delete_duplicates);
                     EXPECT_EQ(s.FMSDUPEPATH, "d:\\dupes\\");
                   }},
        ConfigCase{"BulletinNeedsTwoWordsAndForgetsAnEarlierLine",
                   {"BULLETINFILE c:\\bbs\\offline   7 ", "BULLETINFILE C:\\BBS\\OFFLINE"},
                   [](const Settings& s) {
                     // The second line has no day count, so it clears what the first line set.
                     EXPECT_EQ(s.bulletin_name, "");
                     EXPECT_EQ(s.bulletin_days, "");
                   }},
        ConfigCase{"BulletinWithDays",
                   {"BULLETINFILE c:\\bbs\\offline   7 "},
                   [](const Settings& s) {
                     EXPECT_EQ(s.bulletin_name, "C:\\BBS\\OFFLINE");
                     EXPECT_EQ(s.bulletin_days, "7");
                   }},
        ConfigCase{"CategoryChangeNeedsTwoCodes",
                   {"CATEGORYCHANGE 001   002", "CATEGORYCHANGE 003", "CATEGORYCHANGE a b c"},
                   [](const Settings& s) {
                     using Pair = std::pair<std::string, std::string>;
                     // "003" alone is dropped, and "a b c" splits at its first blank only.
                     EXPECT_EQ(s.CATEGORYCHANGE, (std::vector<Pair>{{"001", "002"}, {"a", "b c"}}));
                   }},
        ConfigCase{"ListsKeepOrderAndEmptyValues",
                   {"FMSFILE c:\\bbs\\one.dir", "FMSFILE", "CDROMDRIVE e", "NEVERDELETE x.zip"},
                   [](const Settings& s) {
                     // The bare FMSFILE line adds an empty entry; list values are upper-cased.
                     EXPECT_EQ(s.FMSFILE, (std::vector<std::string>{"C:\\BBS\\ONE.DIR", ""}));
                     EXPECT_EQ(s.CDROMDRIVE, std::vector<std::string>{"E"});
                     EXPECT_EQ(s.NEVERDELETE, std::vector<std::string>{"X.ZIP"});
                   }},
        ConfigCase{"TextsKeepTheirCaseWhereTheTableSaysSo",
                   {"FMSMISSING  Missing ", "UNKNOWNDESC  <no desc>", "FILEID", "WORKDIR d:\\tmp\\",
                    "WRITEMODE keep"},
                   [](const Settings& s) {
                     EXPECT_EQ(s.FMSMISSING, "Missing");
                     EXPECT_EQ(s.UNKNOWNDESC, "<no desc>");
                     // A bare FILEID leaves the text empty but still sets fileid_set.
                     EXPECT_TRUE(s.fileid_set);
                     EXPECT_EQ(s.FILEID, "");
                     EXPECT_EQ(s.WORKDIR, "D:\\TMP");
                     EXPECT_EQ(s.WRITEMODE, "KEEP");
                   }}),
    [](const testing::TestParamInfo<ConfigCase>& param) { return param.param.name; });

TEST(ConfigTest, ReadsTheFilePollingBeforeEachLine) {
  TestPlatform platform;
  // The file mixes CRLF, a bare CR and a bare LF as line ends, and a Ctrl-Z stops the reading
  // before the LOGLEVEL line.
  platform.fs.add_file("C:\\KOBRIX.CFG",
                       "NAMEFILE A.DEF\r\nTABFILE B.DEF\rSORTER C\n\x1aLOGLEVEL 2\r\n");
  kobrix::Run run(platform.platform());
  LineReader reader(platform.fs, "C:\\KOBRIX.CFG");
  ASSERT_TRUE(reader.ok());
  read_configuration(run, reader);
  EXPECT_EQ(run.settings.NAMEFILE, "A.DEF");
  EXPECT_EQ(run.settings.TABFILE, "B.DEF");
  EXPECT_EQ(run.settings.SORTER, "C");
  EXPECT_EQ(run.settings.LOGLEVEL, 0);  // after Ctrl-Z
  // Three lines read plus the read that meets the Ctrl-Z make four polls.
  EXPECT_EQ(platform.keyboard.polls, 4);
}

TEST(ConfigTest, EveryLogfileLineStartsThatLog) {
  TestPlatform platform;
  platform.fs.add_directory("C:\\BBS");
  kobrix::Run run(platform.platform());
  apply_configuration_line(run, "LOGFILE C:\\BBS\\ONE.LOG");
  apply_configuration_line(run, "LOGFILE C:\\BBS\\TWO.LOG");
  apply_configuration_line(run, "LOGLEVEL 2");
  run.log_detail(":", "later");
  // The first log gets only its begin line; the detail line written after LOGLEVEL 2 goes to the
  // second log.
  EXPECT_EQ(crlf_lines(platform.fs.contents("C:\\BBS\\ONE.LOG")),
            std::vector<std::string>{"+ 06-15 22:14:03 Begin KOBRIX version 3.0"});
  EXPECT_EQ(crlf_lines(platform.fs.contents("C:\\BBS\\TWO.LOG")),
            (std::vector<std::string>{"+ 06-15 22:14:03 Begin KOBRIX version 3.0",
                                      ": 06-15 22:14:03 later"}));
}

TEST(ConfigTest, FullListsIgnoreFurtherLinesWithAMessageAtEveryLogLevel) {
  TestPlatform platform;
  kobrix::Run run(platform.platform());
  apply_configuration_line(run, "LOGFILE C:\\RUN.LOG");
  // 257 lines of each kind: both lists stop at 255 entries, keeping F0 to F254, and the last two
  // lines of each kind are refused.
  for (int i = 0; i < 257; ++i) {
    apply_configuration_line(run, "FMSFILE C:\\F" + std::to_string(i) + ".DIR");
    apply_configuration_line(run, "CATEGORYCHANGE 1 " + std::to_string(i));
  }
  EXPECT_EQ(run.settings.FMSFILE.size(), 255u);
  EXPECT_EQ(run.settings.FMSFILE.back(), "C:\\F254.DIR");
  EXPECT_EQ(run.settings.CATEGORYCHANGE.size(), 255u);
  std::vector<std::string> log = crlf_lines(platform.fs.contents("C:\\RUN.LOG"));
  // One begin line and four refusals, two per list; the console shows one "!" per refusal.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[1], "! 06-15 22:14:03 Too Many FMSFILE Lines!");
  EXPECT_EQ(log[2], "! 06-15 22:14:03 Too Many CATEGORYCHANGE Lines!");
  EXPECT_EQ(run.console.current_line(), "!!!!");
}

TEST(ConfigTest, DerivedValues) {
  TestPlatform platform;
  kobrix::Run run(platform.platform());
  for (const char* line :
       {"FMSDESCLEN 10", "USEEMS", "USEXMS", "FMSFILE C:\\A.DIR", "FMSFILE C:\\B.DIR"}) {
    apply_configuration_line(run, line);
  }
  derive_settings(run);
  // FMSDESCLEN 10 cuts the default UNKNOWNDESC to its first 10 characters.
  EXPECT_EQ(run.settings.UNKNOWNDESC, "<Descripti");
  EXPECT_FALSE(run.settings.USEEMS);
  EXPECT_TRUE(run.settings.USEXMS);
  // current_fms takes the first FMSFILE, not the last.
  EXPECT_EQ(run.current_fms, "C:\\A.DIR");
}

// The built-in sorter sorts dates by year in the century window; a sorter of
// the sysop's own keeps the text-year options, and a DATESORT line its value.
TEST(ConfigTest, DefaultDateSortFollowsTheSorter) {
  // A path to qsort.exe still counts as the built-in sorter, "MYSORT" falls back to the text-year
  // options, and an explicit DATESORT wins in every case.
  struct Case {
    std::vector<std::string> lines;
    std::string datesort;
  } cases[] = {
      {{}, "/30:Y /24:5 /-1"},
      {{"SORTER C:\\DOS\\qsort.exe"}, "/30:Y /24:5 /-1"},
      {{"SORTER MYSORT"}, "/30:2 /24:5 /-1"},
      {{"SORTER MYSORT", "DATESORT /30:Y"}, "/30:Y"},
      {{"DATESORT /30:2 /24:5 /-1"}, "/30:2 /24:5 /-1"},
  };
  // Each case builds its own platform and Run, so settings do not carry over between cases.
  for (const Case& c : cases) {
    TestPlatform platform;
    kobrix::Run run(platform.platform());
    for (const std::string& line : c.lines) apply_configuration_line(run, line);
    derive_settings(run);
    EXPECT_EQ(run.settings.DATESORT, c.datesort) << testing::PrintToString(c.lines);
  }
}

// A line is matched by the first keyword it begins with, so no keyword may
// begin another: "FMSALPHA" is matched with its blank for that reason.
TEST(ConfigKeywords, NoKeywordBeginsAnother) {
  std::vector<std::string> keywords = configuration_keywords();
  for (const std::string& a : keywords) {
    for (const std::string& b : keywords) {
      // FMSALPHA and FMSALPHAHEADER are exempt because the table matches "FMSALPHA " with its
      // blank; b.rfind(a, 0) == 0 means that b begins with a.
      if (a == b || (a == "FMSALPHA" && b == "FMSALPHAHEADER")) continue;
      EXPECT_NE(b.rfind(a, 0), 0u) << a << " begins " << b;
    }
  }
}

}  // namespace
}  // namespace kobrix
