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
// of another form, give no step.
TEST(RestorePlanTest, RunFileKeepsTheStepsAndNothingElse) {
  const std::vector<RestoreStep> steps = {
      {RestoreStep::Kind::kDelete, "C:\\BBS\\FIDX.WRK", {}},
      {RestoreStep::Kind::kRestore, "C:\\BBS\\FIDX.DEF", "C:\\BBS\\FIDX.BAK"},
      {RestoreStep::Kind::kDelete, "C:\\BBS\\ALL.DIR", {}},
  };
  const std::string text = run_file_text(steps);
  EXPECT_EQ(text,
            "KOBRIX RUN\r\nD\tC:\\BBS\\FIDX.WRK\r\nR\tC:\\BBS\\FIDX.DEF\tC:\\BBS\\FIDX.BAK\r\n"
            "D\tC:\\BBS\\ALL.DIR\r\n");
  EXPECT_EQ(parse_run_file(crlf_lines(text)), steps);

  const std::vector<std::vector<std::string>> nothing = {
      {},
      {"D\tC:\\BBS\\FIDX.WRK"},
      {"KOBRIX RUN", "D\t", "R\tC:\\A.DEF", "R\tC:\\A.DEF\t", "R\t\tC:\\A.BAK", "X\tC:\\A",
       "D\tC:\\A\tC:\\B", "R\tC:\\A\tC:\\B\tC:\\C", "D C:\\A"},
  };
  for (const auto& lines : nothing) EXPECT_TRUE(parse_run_file(lines).empty());
}

}  // namespace
}  // namespace kobrix
