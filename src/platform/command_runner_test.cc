/*
 * Runs the command-line splitter over a table of lines: blanks and tabs, attached ">>" and "<"
 * targets, a repeated output, a missing target and empty input. It also checks that the registry
 * finds a built-in regardless of case, directory, drive prefix and an .EXE or .COM ending, but not
 * under longer names or other endings.
 */
#include "platform/command_runner.h"

#include <gtest/gtest.h>

namespace kobrix {
namespace {

TEST(CommandLineTest, SplitsWordsAndTakesOutRedirections) {
  struct Case {
    const char* line;
    std::string program;
    std::vector<std::string> arguments;
    std::string input;
    std::string output;
    bool append;
  };
  const Case cases[] = {
      {"QSORT C:\\BBS\\FIDX.WRK ", "QSORT", {"C:\\BBS\\FIDX.WRK"}, "", "", false},
      {"QSORT  X.SRT /30:2 /24:5 /-1", "QSORT", {"X.SRT", "/30:2", "/24:5", "/-1"}, "", "", false},
      {"PKUNZIP C:\\F\\A.ZIP  FILE_ID.DIZ > nul",
       "PKUNZIP",
       {"C:\\F\\A.ZIP", "FILE_ID.DIZ"},
       "",
       "nul",
       false},
      {"SORT<IN.TXT>>OUT.TXT", "SORT", {}, "IN.TXT", "OUT.TXT", true},
      {"X >A > B", "X", {}, "", "B", false},  // the last one counts
      {"X A>", "X", {"A"}, "", "", false},    // no target: nothing
      {"", "", {}, "", "", false},
      {"  \t ", "", {}, "", "", false},
  };
  for (const Case& c : cases) {
    CommandLine parsed = parse_command_line(c.line);
    // Each expectation streams the input line, so a failure shows which case broke.
    EXPECT_EQ(parsed.program, c.program) << c.line;
    EXPECT_EQ(parsed.arguments, c.arguments) << c.line;
    EXPECT_EQ(parsed.input, c.input) << c.line;
    EXPECT_EQ(parsed.output, c.output) << c.line;
    EXPECT_EQ(parsed.append_output, c.append) << c.line;
  }
}

TEST(BuiltinRegistryTest, FindsByUpperCaseNameWithoutDirectoryAndEnding) {
  BuiltinRegistry registry;
  registry.add("QSORT",
               [](FileSystem&, const std::vector<std::string>&, const std::string&) { return 0; });
  for (const char* name : {"QSORT", "qsort", "QSORT.EXE", "qsort.com", "C:\\DOS\\QSORT.EXE",
                           "D:QSORT", "/usr/bin/qsort"}) {
    EXPECT_NE(registry.find(name), nullptr) << name;
  }
  // The empty name gives an empty key; "QSORT.EXE.EXE" keeps one ".EXE" and "QSORT.BAT" keeps its
  // ending, so none of them equals "QSORT".
  for (const char* name : {"", "QSORTX", "QSORT.BAT", "PKUNZIP", "QSORT.EXE.EXE"}) {
    EXPECT_EQ(registry.find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace kobrix
