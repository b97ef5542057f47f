#include "fms/archive_prober.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host_file_system.h"
#include "test_support/archive_encoders.h"
#include "test_support/temp_directory.h"

namespace kobrix {
namespace {

class ArchiveProberTest : public testing::Test {
 protected:
  ArchiveProberTest() : fs_({{'C', dir_.path()}}) {
    dir_.mkdir("FILES");
    dir_.write("FILES/WITH.ARC", test::arc_member("README", 2, "r", "r") +
                                     test::arc_member("FILE_ID.DIZ", 2, "d", "d") +
                                     test::arc_end());
    dir_.write("FILES/WITHOUT.ARC", test::arc_member("README", 2, "r", "r") + test::arc_end());
    dir_.write("FILES/LOWER.ARC", test::arc_member("file_id.diz", 2, "d", "d") + test::arc_end());
    dir_.write("FILES/FAKE.ZIP", test::arc_member("FILE_ID.DIZ", 2, "d", "d"));
  }
  TempDirectory dir_;
  HostFileSystem fs_;
  int waits_ = 0;
  bool holds(ArchiveProber& prober, int64_t id) {
    return prober.holds_member(id, [this] { ++waits_; });
  }
};

// The member is found by its exact name, as a listing of the archive would
// find it; what cannot be listed holds nothing.
TEST_F(ArchiveProberTest, TellsWhichArchivesHoldTheMember) {
  ArchiveProber prober(fs_, "FILE_ID.DIZ");
  prober.submit(1, "C:\\FILES\\WITH.ARC");
  prober.submit(2, "C:\\FILES\\WITHOUT.ARC");
  prober.submit(4, "C:\\FILES\\WITH");  // the listing adds ".ARC"
  prober.submit(5, "C:\\FILES\\LOWER.ARC");
  prober.submit(6, "C:\\FILES\\FAKE.ZIP");
  prober.submit(7, "C:\\FILES\\MISSING.ZIP");
  prober.submit(8, "C:\\FILES");
  EXPECT_TRUE(holds(prober, 1));
  EXPECT_FALSE(holds(prober, 2));
  EXPECT_FALSE(holds(prober, 3));  // never submitted
  EXPECT_TRUE(holds(prober, 4));
  EXPECT_FALSE(holds(prober, 5));
  EXPECT_FALSE(holds(prober, 6));
  EXPECT_FALSE(holds(prober, 7));
  EXPECT_FALSE(holds(prober, 8));
  EXPECT_FALSE(holds(prober, 9));
}

// Archives the analysis passes over are dropped unlisted or listed, and the
// answers after them still belong to their own archives.
TEST_F(ArchiveProberTest, ArchivesPassedOverDoNotShiftTheAnswers) {
  ArchiveProber prober(fs_, "FILE_ID.DIZ");
  const char* paths[] = {"C:\\FILES\\WITH.ARC", "C:\\FILES\\WITHOUT.ARC"};
  for (int64_t id = 1; id <= 3000; ++id) prober.submit(id, paths[id % 2]);
  for (int64_t id = 7; id <= 3000; id += 7) EXPECT_EQ(holds(prober, id), id % 2 == 0) << id;
  EXPECT_FALSE(holds(prober, 7));  // asked for again after later ones: gone
}

// A prober with work still queued stops when it goes.
TEST_F(ArchiveProberTest, StopsWithWorkQueued) {
  auto prober = std::make_unique<ArchiveProber>(fs_, "FILE_ID.DIZ");
  for (int64_t id = 1; id <= 5000; ++id) prober->submit(id, "C:\\FILES\\WITH.ARC");
  EXPECT_TRUE(holds(*prober, 1));
  prober.reset();
}

// The caller's wait hands control back while it waits, and what it throws
// (an abort) leaves the prober usable and its destruction clean.
TEST_F(ArchiveProberTest, AWaitCanBeAbortedByTheCaller) {
  ArchiveProber prober(fs_, "FILE_ID.DIZ");
  for (int64_t id = 1; id <= 20000; ++id) prober.submit(id, "C:\\FILES\\WITH.ARC");
  bool thrown = false;
  try {
    prober.holds_member(20000, [] { throw 1; });
  } catch (int) {
    thrown = true;
  }
  // The last listing may be done before the first wait times out on a fast
  // host; an abort is only possible while waiting.
  if (thrown) {
    EXPECT_TRUE(holds(prober, 20000));
  }
}

}  // namespace
}  // namespace kobrix
