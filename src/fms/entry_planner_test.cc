/*
 * Plans entries against a small work index whose records all name location 1, "C:\FILES\", with a
 * description column 46 wide. Each case also records whether the index callback was called. The
 * tests therefore fix both the plan and the rule that entries failing the line checks never reach
 * the index.
 */
#include "fms/entry_planner.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "ffs/ffs_records.h"
#include "fms/work_index.h"
#include "platform/text.h"
#include "testing/fake_file_system.h"

namespace kobrix {
namespace {

// A main line naming `name`, in the default widths.
std::string main_line(const std::string& name, const std::string& description = "Old") {
  // 33 name characters, a 46-character description and three blanks: 82 characters, long enough
  // for a description column 46 wide.
  return fit(name, 33) + fit(description, 46) + "   ";
}

// What an entry's plan is: whether it has one, the archive or picture it
// names and the command that extracts the description file; the work index
// is asked for only when the entry qualifies.
TEST(EntryPlannerTest, PlansWhatTheAnalysisDoesWithAnEntry) {
  Settings s;
  s.FILEID = "FILE_ID.DIZ";
  s.fileid_set = true;
  s.GIF = true;
  s.ARCCOMMAND = "PKXARC";
  // With ZIPCOMMAND empty, a ZIP entry still gets a plan, only with no command to run.
  s.ZIPCOMMAND = "";
  std::vector<std::string> locations = {"C:\\FILES\\"};
  std::string tab;
  RecordLayout layout = record_layout(s);
  std::string bytes;
  for (std::string_view name : {"DOC.ZIP", "PIC.GIF", "WITH.ARC"}) {
    std::string name_part = fit(name, 12) + location_field(1);
    bytes += make_work_record(layout, fit(name_part, layout.name_part()), "10", "06/01/95", 'F');
  }
  WorkIndex index(bytes, layout.work_length(), layout.fms_number_offset());
  FakeFileSystem fs;
  EntryPlanner planner(s, fs, locations, tab, 46);

  struct Case {
    std::string line;
    std::optional<EntryPlan> want;
    bool asks_index;
  };
  // GONE.ARC qualifies and asks the index, but no record names it. NOTES.TXT, the dimensions case
  // and the 40-character line all fail before the index is asked.
  const Case cases[] = {
      {main_line("WITH.ARC"),
       EntryPlan{"C:\\FILES\\WITH.ARC", false, "PKXARC C:\\FILES\\WITH.ARC  FILE_ID.DIZ > nul"},
       true},
      {main_line("PIC.GIF"), EntryPlan{"C:\\FILES\\PIC.GIF", true, ""}, true},
      {main_line("DOC.ZIP"), EntryPlan{"C:\\FILES\\DOC.ZIP", false, ""}, true},  // no command
      {main_line("GONE.ARC"), std::nullopt, true},
      {main_line("NOTES.TXT"), std::nullopt, false},
      {main_line("PIC.GIF", "(640x480x256) Old"), std::nullopt, false},  // dimensions already
      {main_line("WITH.ARC").substr(0, 40), std::nullopt, false},        // no description column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    bool asked = false;
    std::optional<EntryPlan> got = planner.plan(c.line,
                                                [&]() -> const WorkIndex& {
                                                  asked = true;
                                                  return index;
                                                },
                                                {});
    EXPECT_EQ(asked, c.asks_index);
    ASSERT_EQ(got.has_value(), c.want.has_value());
    if (!got) continue;
    EXPECT_EQ(got->path, c.want->path);
    EXPECT_EQ(got->gif, c.want->gif);
    EXPECT_EQ(got->command_line, c.want->command_line);
  }
}

// The further formats are planned only when their archiver is named; unset,
// their entries do not qualify and the work index is not asked.
TEST(EntryPlannerTest, FurtherFormatsOnlyWithTheirCommand) {
  Settings s;
  s.FILEID = "FILE_ID.DIZ";
  s.fileid_set = true;
  std::vector<std::string> locations = {"C:\\FILES\\"};
  std::string tab;
  RecordLayout layout = record_layout(s);
  const std::vector<std::string> names = {"A.LZH", "B.LHA", "C.ARJ", "D.RAR", "E.ZOO", "F.7Z"};
  std::string bytes;
  for (const std::string& name : names) {
    std::string name_part = fit(name, 12) + location_field(1);
    bytes += make_work_record(layout, fit(name_part, layout.name_part()), "10", "06/01/95", 'F');
  }
  WorkIndex index(bytes, layout.work_length(), layout.fms_number_offset());
  FakeFileSystem fs;
  // Each call builds a fresh planner over the given settings and resets `asked`, so that it tells
  // only whether this plan reached the index.
  auto plan = [&](const Settings& settings, const std::string& name, bool& asked) {
    EntryPlanner planner(settings, fs, locations, tab, 46);
    asked = false;
    return planner.plan(main_line(name),
                        [&]() -> const WorkIndex& {
                          asked = true;
                          return index;
                        },
                        {});
  };
  // With every further command unset, none of these extensions qualifies, so the index is not even
  // asked.
  for (const std::string& name : names) {
    bool asked = true;
    EXPECT_FALSE(plan(s, name, asked)) << name;
    EXPECT_FALSE(asked) << name;
  }
  Settings on = s;
  on.LZHCOMMAND = "LHA e ";
  on.ARJCOMMAND = "ARJ e ";
  on.RARCOMMAND = "UNRAR e ";
  on.ZOOCOMMAND = "ZOO e ";
  on.SEVENZIPCOMMAND = "7Z e ";
  // LZH and LHA entries share the LZH command. Each expected line keeps the command's trailing
  // blank before the separating one.
  const std::vector<std::string> commands = {"LHA e ",   "LHA e ", "ARJ e ",
                                             "UNRAR e ", "ZOO e ", "7Z e "};
  for (size_t i = 0; i < names.size(); ++i) {
    bool asked = false;
    std::optional<EntryPlan> got = plan(on, names[i], asked);
    ASSERT_TRUE(got) << names[i];
    EXPECT_EQ(got->command_line, commands[i] + " C:\\FILES\\" + names[i] + "  FILE_ID.DIZ > nul");
  }
  // A blank command is no command.
  Settings blank = s;
  blank.ARJCOMMAND = " ";
  bool asked = true;
  // The entry is left unplanned, not planned with an empty command.
  EXPECT_FALSE(plan(blank, "C.ARJ", asked));
}

}  // namespace
}  // namespace kobrix
