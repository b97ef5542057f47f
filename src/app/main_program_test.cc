/*
 * Checks parse_program_args on its own. The cases are a full line mixing both option forms with
 * tail words, the short options, and bad lines that must each fail with a message. A TempDirectory
 * supplies an existing directory for --drive.
 */
#include "app/main_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_directory.h"

namespace kobrix {
namespace {

TEST(ProgramArgsTest, DrivesOptionsAndTail) {
  TempDirectory dir;
  std::string host = std::filesystem::canonical(dir.path()).string();
  ProgramArgs args;
  std::string error;
  // A lower-case "c=" and a trailing "/" both map to the canonical directory, and "--version"
  // after tail words still counts. After "--", "-odd.cfg" and "--help" are tail words, so help
  // stays false.
  ASSERT_TRUE(parse_program_args(
      {"--drive", "c=" + dir.path(), "--drive=D=" + dir.path() + "/", "--allow-empty", "C:\\FILES",
       "--allow-empty=D:\\", "my", "cfg", "--version", "--", "-odd.cfg", "--help"},
      args, error))
      << error;
  EXPECT_EQ(args.allow_empty, (std::vector<std::string>{"C:\\FILES", "D:\\"}));
  EXPECT_EQ(args.drives, (std::map<char, std::string>{{'C', host}, {'D', host}}));
  EXPECT_EQ(args.tail, "my cfg -odd.cfg --help");
  EXPECT_TRUE(args.version);
  EXPECT_FALSE(args.help);
}

// Short options are never taken for a configuration name.
TEST(ProgramArgsTest, ShortOptions) {
  struct Case {
    std::vector<std::string> words;
    bool help, version;
  } cases[] = {{{"-h"}, true, false}, {{"-V"}, false, true}, {{"-v", "my.cfg"}, false, true}};
  for (const Case& c : cases) {
    ProgramArgs args;
    std::string error;
    ASSERT_TRUE(parse_program_args(c.words, args, error)) << error;
    EXPECT_EQ(args.help, c.help) << c.words[0];
    EXPECT_EQ(args.version, c.version) << c.words[0];
    EXPECT_EQ(args.tail, c.words.size() > 1 ? c.words[1] : "") << c.words[0];
  }
}

TEST(ProgramArgsTest, BadCommandLines) {
  TempDirectory dir;
  // Each line fails for one reason: an unknown option, a missing or malformed --drive value, a
  // directory that does not exist, a drive mapped twice, or --allow-empty without a directory.
  const std::vector<std::vector<std::string>> bad = {
      {"--frobnicate"},
      {"-x"},
      {"my.cfg", "-odd.cfg"},
      {"-"},
      {"--drive"},
      {"--drive", "C"},
      {"--drive", "CC=" + dir.path()},
      {"--drive", "1=" + dir.path()},
      {"--drive", "C=" + dir.path() + "/nosuch"},
      {"--drive", "C=" + dir.path(), "--drive", "c=" + dir.path()},
      {"--allow-empty"},
      {"--allow-empty="},
  };
  for (const auto& words : bad) {
    ProgramArgs args;
    std::string error;
    EXPECT_FALSE(parse_program_args(words, args, error)) << words.back();
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kobrix
