#include "ffs/search_ahead.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "testing/fake_file_system.h"

namespace kobrix {
namespace {

std::vector<std::string> names(const Search& search) {
  std::vector<std::string> out;
  for (const DirEntry& entry : search.entries) out.push_back(entry.name);
  return out;
}

class SearchAheadTest : public testing::Test {
 protected:
  SearchAheadTest() {
    for (int d = 0; d < 40; ++d) {
      std::string dir = "C:\\FILES\\D" + std::to_string(d);
      fs_.add_directory(dir);
      for (int f = 0; f < d % 5; ++f) fs_.add_file(dir + "\\F" + std::to_string(f) + ".ZIP", "x");
    }
    for (int d = 0; d < 40; ++d) specs_.push_back("C:\\FILES\\D" + std::to_string(d) + "\\*.*");
    specs_.push_back("C:\\NONE\\*.*");          // no such directory
    specs_.push_back("C:\\FILES\\D1\\F0.ZIP");  // one name
  }
  FakeFileSystem fs_;
  std::vector<std::string> specs_;
};

// Each result is what a search made at that point would have given: the
// entries, or the error of a directory that is not there.
// Taken in order, backwards (the thread's searches waiting for the caller's
// takes) or every third, and with several depths.
TEST_F(SearchAheadTest, GivesWhatEachSearchGives) {
  std::vector<std::vector<size_t>> orders(3);
  for (size_t i = 0; i < specs_.size(); ++i) {
    orders[0].push_back(i);
    orders[1].insert(orders[1].begin(), i);
    if (i % 3 == 0) orders[2].push_back(i);
  }
  for (size_t depth : {1, 2, 64}) {
    for (const std::vector<size_t>& order : orders) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << " first " << order[0]);
      SearchAhead ahead(fs_, SearchAhead::Kind::kFiles, kAttrNormal, depth);
      for (size_t i = 0; i < specs_.size(); ++i) ASSERT_EQ(ahead.submit(specs_[i]), i);
      for (size_t i : order) {
        Search got, want;
        int status = ahead.take(i, got, [] {});
        ASSERT_EQ(status, fs_.find_first(specs_[i], kAttrNormal, want)) << specs_[i];
        EXPECT_EQ(names(got), names(want)) << specs_[i];
      }
    }
  }
}

// A walk's search gives directories; one taken twice, or never submitted,
// gives nothing; searches left over stop with the searcher.
TEST_F(SearchAheadTest, WalksAndStops) {
  SearchAhead ahead(fs_, SearchAhead::Kind::kWalk, kAttrDirectory, 2);
  size_t files = ahead.submit("C:\\FILES\\*.*");
  for (const std::string& spec : specs_) ahead.submit(spec);
  Search search;
  ASSERT_EQ(ahead.take(files, search, [] {}), kOk);
  EXPECT_EQ(search.entries.size(), 40u);
  EXPECT_EQ(ahead.take(files, search, [] {}), kPathNotFound);
  EXPECT_EQ(ahead.take(1000, search, [] {}), kPathNotFound);
}

class HeldFileSystem : public FakeFileSystem {
 public:
  std::atomic<bool> entered{false};
  std::atomic<bool> go{false};
  int find_first(std::string_view spec, uint8_t attr, Search& search) override {
    entered = true;
    while (!go) std::this_thread::yield();
    return FakeFileSystem::find_first(spec, attr, search);
  }
};

// The caller is called back while it waits; what it throws (an abort) leaves
// the searcher usable.
TEST(SearchAheadWaitTest, CallsBackWhileWaiting) {
  HeldFileSystem fs;
  fs.add_file("C:\\A\\ONE.ZIP", "1");
  SearchAhead ahead(fs, SearchAhead::Kind::kFiles, kAttrNormal, 2);
  ahead.submit("C:\\A\\*.*");
  // The thread has begun the search: the caller waits for it.
  while (!fs.entered) std::this_thread::yield();
  Search search;
  EXPECT_THROW(ahead.take(0, search, [] { throw std::runtime_error("abort"); }),
               std::runtime_error);
  int waits = 0;
  EXPECT_EQ(ahead.take(0, search,
                       [&] {
                         if (++waits == 2) fs.go = true;
                       }),
            kOk);
  EXPECT_GE(waits, 2);
  EXPECT_EQ(names(search), std::vector<std::string>{"ONE.ZIP"});
}

}  // namespace
}  // namespace kobrix
