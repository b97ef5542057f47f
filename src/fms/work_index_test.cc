#include "fms/work_index.h"

#include <gtest/gtest.h>

#include "platform/text_file.h"
#include "testing/fms_test_support.h"

namespace kobrix {
namespace {

using Records = std::vector<uint32_t>;

// The records of FMS file `number`, in a vector.
Records records_of(const WorkIndex& index, uint32_t number) {
  std::span<const uint32_t> records = index.records_of(number);
  return Records(records.begin(), records.end());
}

class WorkIndexTest : public ::testing::Test, public FmsFixture {
 protected:
  std::shared_ptr<const WorkIndex> index() {
    RecordFile file;
    file.open(fs, run.ffs.work_file, OpenMode::kRead, layout.work_length());
    return WorkIndex::of(run, file, layout.fms_number_offset());
  }
  RecordLayout layout = record_layout(run.settings);
};

TEST_F(WorkIndexTest, KeptWhileTheWorkFileIsUnchangedAndReadAnewWhenItChanges) {
  std::string a = work("A.ZIP", 1, "1", "06/01/95");
  std::string b = work("B.ZIP", 1, "2", "06/01/95", "002");
  fs.add_file(run.ffs.work_file, a + b);
  auto first = index();
  ASSERT_EQ(first->count(), 2u);
  EXPECT_EQ(first->record(2), b);
  EXPECT_EQ(first->record(3), "");
  EXPECT_EQ(first->names().name(2), "B.ZIP       ");
  EXPECT_EQ(records_of(*first, 1), Records{1});
  EXPECT_EQ(records_of(*first, 2), Records{2});
  EXPECT_EQ(index().get(), first.get());

  // Written by the run (one byte changed, the length the same): read anew.
  std::string b3 = work("B.ZIP", 1, "2", "06/01/95", "003");
  fs.add_file(run.ffs.work_file, a + b3);
  ++run.work_file_version;
  auto changed = index();
  EXPECT_NE(changed.get(), first.get());
  EXPECT_EQ(records_of(*changed, 3), Records{2});

  // Replaced by another file of the same length (as a command would): read anew.
  fs.add_file("C:\\BBS\\NEW.WRK", a + b);
  ASSERT_EQ(fs.rename_file("C:\\BBS\\NEW.WRK", run.ffs.work_file), kOk);
  auto replaced = index();
  EXPECT_NE(replaced.get(), changed.get());
  EXPECT_EQ(records_of(*replaced, 2), Records{2});

  // A trailing partial record counts, short.
  fs.add_file(run.ffs.work_file, a + b + "X");
  auto longer = index();
  ASSERT_EQ(longer->count(), 3u);
  EXPECT_EQ(longer->record(3), "X");
  EXPECT_EQ(records_of(*longer, 0), Records{3});
}

TEST_F(WorkIndexTest, AFileThatIsNotOpenListsNothingAndLeavesTheKeptIndex) {
  fs.add_file(run.ffs.work_file, work("A.ZIP", 1, "1", "06/01/95"));
  auto kept = index();
  RecordFile closed;
  auto none = WorkIndex::of(run, closed, layout.fms_number_offset());
  EXPECT_EQ(none->count(), 0u);
  EXPECT_EQ(none->names().count(), 0u);
  EXPECT_EQ(run.work_index.get(), kept.get());
}

// Each FMS file's records, in record order; a field that is no number
// counts as 0, and a short last record without the field too.
TEST(WorkIndexGroupsTest, RecordsOfEachFmsFile) {
  WorkIndex index("A001B003C001Dxx E003F00", 4, 1);
  auto of = [&](uint32_t n) {
    std::span<const uint32_t> r = index.records_of(n);
    return std::vector<uint32_t>(r.begin(), r.end());
  };
  EXPECT_EQ(of(1), (std::vector<uint32_t>{1, 3}));
  EXPECT_EQ(of(3), (std::vector<uint32_t>{2, 5}));
  EXPECT_EQ(of(0), (std::vector<uint32_t>{4, 6}));
  EXPECT_TRUE(of(2).empty());
  EXPECT_TRUE(of(999).empty());
}

}  // namespace
}  // namespace kobrix
