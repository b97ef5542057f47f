#include "core/restore_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_run.h"

namespace kobrix {
namespace {

TEST(RestorePlanTest, RunFileNameSitsBesideTheConfiguration) {
  EXPECT_EQ(run_file_name("C:\\BBS\\KOBRIX.CFG"), "C:\\BBS\\KOBRIX.RUN");
  EXPECT_EQ(run_file_name("KOBRIX.CFG"), "KOBRIX.RUN");
  EXPECT_EQ(run_file_name("D:\\NIGHT"), "D:\\NIGHT.RUN");
  EXPECT_EQ(run_file_name("C:\\BBS\\NIGHT.RUN"), "C:\\BBS\\NIGHT.RU$");
}

// The steps come back as written; a file that is not a run file, and lines
// of another form, give no step. A restore without a recorded size (an
// older run file) comes back with none: nothing is put back from it.
TEST(RestorePlanTest, RunFileKeepsTheStepsAndNothingElse) {
  const std::vector<RestoreStep> steps = {
      {RestoreStep::Kind::kDelete, "C:\\BBS\\FIDX.WRK", {}},
      {RestoreStep::Kind::kRestore, "C:\\BBS\\FIDX.DEF", "C:\\BBS\\FIDX.BAK", 1234},
      {RestoreStep::Kind::kDelete, "C:\\BBS\\ALL.DIR", {}},
      {RestoreStep::Kind::kScratch, "C:\\BBS\\KB0A1B2C\\", {}},
  };
  const std::string text = run_file_text(steps);
  EXPECT_EQ(
      text,
      "KOBRIX RUN\r\nD\tC:\\BBS\\FIDX.WRK\r\nR\tC:\\BBS\\FIDX.DEF\tC:\\BBS\\FIDX.BAK\t1234\r\n"
      "D\tC:\\BBS\\ALL.DIR\r\nS\tC:\\BBS\\KB0A1B2C\\\r\n");
  EXPECT_EQ(parse_run_file(crlf_lines(text)), steps);
  EXPECT_EQ(
      parse_run_file({"KOBRIX RUN", "R\tC:\\A.DEF\tC:\\A.BAK"}),
      (std::vector<RestoreStep>{{RestoreStep::Kind::kRestore, "C:\\A.DEF", "C:\\A.BAK", -1}}));

  const std::vector<std::vector<std::string>> nothing = {
      {},
      {"D\tC:\\BBS\\FIDX.WRK"},
      {"KOBRIX RUN", "D\t", "R\tC:\\A.DEF", "R\tC:\\A.DEF\t", "R\t\tC:\\A.BAK", "X\tC:\\A",
       "D\tC:\\A\tC:\\B", "R\tC:\\A\tC:\\B\tC:\\C", "R\tC:\\A\tC:\\B\t12x", "D C:\\A",
       // Only a directory named as scratch directories are is removed.
       "S\tC:\\FILES\\", "S\tC:\\KB0A1B2C", "S\tC:\\KB0a1b2c\\", "S\tC:\\KB0A1B2CD\\"},
  };
  for (const auto& lines : nothing) EXPECT_TRUE(parse_run_file(lines).empty());
}

}  // namespace
}  // namespace kobrix
