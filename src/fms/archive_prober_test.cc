#include "fms/archive_prober.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/archive_commands.h"
#include "platform/host_command_runner.h"
#include "platform/host_file_system.h"
#include "testing/archive_encoders.h"
#include "testing/fake_command_runner.h"
#include "testing/faulty_file_system.h"
#include "testing/temp_directory.h"

namespace kobrix {
namespace {

class ArchiveProberTest : public testing::Test {
 protected:
  ArchiveProberTest() : fs_({{'C', dir_.path()}}), runner_(fs_, registry()) {
    dir_.mkdir("FILES");
    dir_.write("FILES/WITH.ARC", test::arc_member("README", 2, "r", "r") +
                                     test::arc_member("FILE_ID.DIZ", 2, "d", "d") +
                                     test::arc_end());
    dir_.write("FILES/WITHOUT.ARC", test::arc_member("README", 2, "r", "r") + test::arc_end());
    dir_.write("FILES/LOWER.ARC", test::arc_member("file_id.diz", 2, "d", "d") + test::arc_end());
    dir_.write("FILES/FAKE.ZIP", test::arc_member("FILE_ID.DIZ", 2, "d", "d"));
  }
  static BuiltinRegistry registry() {
    BuiltinRegistry builtins;
    register_archive_commands(builtins);
    return builtins;
  }
  const BuiltinRegistry registry_ = registry();
  TempDirectory dir_;
  HostFileSystem fs_;
  HostCommandRunner runner_;
  int waits_ = 0;
  // The scratch directories in the drive's directory (where the host file
  // system makes them when /tmp is not on a drive).
  int scratch_directories() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      n += entry.path().filename().string().starts_with("KB");
    }
    return n;
  }
  bool holds(ArchiveProber& prober, int64_t id) {
    return prober.take(id, [this] { ++waits_; }).holds_member;
  }
};

// The member is found by its exact name, as a listing of the archive would
// find it; what cannot be listed holds nothing.
TEST_F(ArchiveProberTest, TellsWhichArchivesHoldTheMember) {
  ArchiveProber prober(fs_, runner_, {}, "FILE_ID.DIZ");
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

// An archive that holds the member has it extracted by the command given
// with it; an empty description file gives no description. A built-in
// archiver is read in memory, leaving no file and making no scratch
// directory; another program (here one that does what PKXARC does) runs in
// the prober's own scratch directory, which goes with the prober. Both give
// the same answers.
TEST_F(ArchiveProberTest, ExtractsTheMemberWithTheCommandGiven) {
  dir_.write("FILES/EMPTY.ARC", test::arc_member("FILE_ID.DIZ", 2, "", "") + test::arc_end());
  dir_.write("FILES/TWO.ARC",
             test::arc_member("FILE_ID.DIZ", 2, "First\r\nSecond\r\n", "First\r\nSecond\r\n") +
                 test::arc_end());
  BuiltinRegistry builtins = registry();
  FakeCommandRunner external(fs_);
  external.action = [&](const CommandLine& command, const CommandOptions& options) {
    (*builtins.find(command.program))(fs_, command.arguments, options.current_directory);
  };
  for (CommandRunner* runner :
       {static_cast<CommandRunner*>(&runner_), static_cast<CommandRunner*>(&external)}) {
    bool builtin = runner == &runner_;
    {
      ArchiveProber prober(fs_, *runner, {}, "FILE_ID.DIZ");
      prober.submit(1, "C:\\FILES\\TWO.ARC", "PKXARC C:\\FILES\\TWO.ARC  FILE_ID.DIZ > nul");
      prober.submit(2, "C:\\FILES\\TWO.ARC");  // no command: listed only
      prober.submit(3, "C:\\FILES\\EMPTY.ARC", "PKXARC C:\\FILES\\EMPTY.ARC  FILE_ID.DIZ > nul");
      prober.submit(4, "C:\\FILES\\WITHOUT.ARC",
                    "PKXARC C:\\FILES\\WITHOUT.ARC  FILE_ID.DIZ > nul");
      ArchiveProber::Probe two = prober.take(1, [] {});
      EXPECT_TRUE(two.holds_member);
      ASSERT_TRUE(two.description.has_value());
      EXPECT_EQ(*two.description, (std::vector<std::string>{"First", "Second"}));
      ArchiveProber::Probe listed = prober.take(2, [] {});
      EXPECT_TRUE(listed.holds_member);
      EXPECT_FALSE(listed.description.has_value());
      ArchiveProber::Probe empty = prober.take(3, [] {});
      EXPECT_TRUE(empty.holds_member);
      EXPECT_FALSE(empty.description.has_value());
      ArchiveProber::Probe without = prober.take(4, [] {});
      EXPECT_FALSE(without.holds_member);
      EXPECT_FALSE(without.description.has_value());
      if (builtin) {
        EXPECT_EQ(scratch_directories(), 0);
      } else {
        // The prober's own and, when it probed one itself, the caller's.
        EXPECT_GE(scratch_directories(), 1);
        EXPECT_LE(scratch_directories(), 2);
      }
    }
    EXPECT_EQ(scratch_directories(), 0);
    EXPECT_FALSE(dir_.exists("FILES/FILE_ID.DIZ"));
  }
  EXPECT_EQ(external.lines.size(), 2u);  // the archives that hold the member
}

// A built-in archiver reads the archive in memory as its command would: a
// path without extension gets the archiver's, and a member stored under
// another case is found; a command that redirects into a file still runs as
// a command.
TEST_F(ArchiveProberTest, BuiltinsReadInMemoryWhatTheirCommandWouldWrite) {
  dir_.write("FILES/CASE.ARC", test::arc_member("FILE_ID.DIZ", 2, "Upper\r\n", "Upper\r\n") +
                                   test::arc_member("file_id.diz", 2, "lower\r\n", "lower\r\n") +
                                   test::arc_end());
  dir_.write("FILES/CASE.PAK",
             test::arc_member("file_id.diz", 2, "pak\r\n", "pak\r\n") + test::arc_end());
  struct Case {
    const char* command;
    const char* member;
    std::vector<std::string> description;  // empty: none
    bool runs;                             // as a command, in a scratch directory
  };
  const Case cases[] = {
      {"PKXARC C:\\FILES\\CASE.ARC  file_id.diz > nul", "file_id.diz", {"Upper"}, false},
      {"pkunpak.exe -o C:\\FILES\\CASE  file_id.diz > nul", "file_id.diz", {"pak"}, false},
      {"PKXARC C:\\FILES\\CASE.PAK  file_id.diz > nul", "file_id.diz", {"pak"}, false},
      {"PKXARC C:\\FILES\\CASE.ARC  file_id.diz > C:\\OUT.TXT", "file_id.diz", {"Upper"}, true},
  };
  for (const Case& c : cases) {
    FakeCommandRunner runner(fs_, &registry_);
    std::optional<ArchiveProbe> probe;
    {
      DescriptionReader reader(fs_, runner, {}, c.member);
      probe = reader.probe("C:\\FILES\\CASE.ARC", c.command);
    }
    EXPECT_TRUE(probe->holds_member) << c.command;
    if (c.description.empty()) {
      EXPECT_FALSE(probe->description.has_value()) << c.command;
    } else {
      EXPECT_EQ(probe->description, c.description) << c.command;
    }
    EXPECT_EQ(runner.lines.size(), c.runs ? 1u : 0u) << c.command;
  }
}

// Archives the analysis passes over are dropped unlisted or listed, and the
// answers after them still belong to their own archives.
TEST_F(ArchiveProberTest, ArchivesPassedOverDoNotShiftTheAnswers) {
  ArchiveProber prober(fs_, runner_, {}, "FILE_ID.DIZ");
  const char* paths[] = {"C:\\FILES\\WITH.ARC", "C:\\FILES\\WITHOUT.ARC"};
  for (int64_t id = 1; id <= 3000; ++id) prober.submit(id, paths[id % 2]);
  for (int64_t id = 7; id <= 3000; id += 7) EXPECT_EQ(holds(prober, id), id % 2 == 0) << id;
  EXPECT_FALSE(holds(prober, 7));  // asked for again after later ones: gone
}

// A prober with work still queued stops when it goes.
TEST_F(ArchiveProberTest, StopsWithWorkQueued) {
  auto prober = std::make_unique<ArchiveProber>(fs_, runner_, CommandOptions{}, "FILE_ID.DIZ");
  for (int64_t id = 1; id <= 5000; ++id) prober->submit(id, "C:\\FILES\\WITH.ARC");
  EXPECT_TRUE(holds(*prober, 1));
  prober.reset();
}

// A file system whose opening of one name waits until it is let go.
class HeldFileSystem : public FaultyFileSystem {
 public:
  HeldFileSystem(FileSystem& target, std::string held) : FaultyFileSystem(target), held_(held) {}
  int open(std::string_view name, OpenMode mode, std::unique_ptr<File>& file) override {
    if (name == held_) {
      entered = true;
      while (!go) std::this_thread::yield();
    }
    return FaultyFileSystem::open(name, mode, file);
  }
  void wait_until_entered() const {
    while (!entered) std::this_thread::yield();
  }
  std::atomic<bool> entered{false};
  std::atomic<bool> go{false};

 private:
  const std::string held_;
};

// An archive the thread has not begun is probed by the caller, extraction
// and all, while the thread is busy with another.
TEST_F(ArchiveProberTest, TheCallerProbesWhatTheThreadHasNotBegun) {
  dir_.write("FILES/TWO.ARC",
             test::arc_member("FILE_ID.DIZ", 2, "First\r\n", "First\r\n") + test::arc_end());
  HeldFileSystem held(fs_, "C:\\FILES\\WITH.ARC");
  {
    ArchiveProber prober(held, runner_, {}, "FILE_ID.DIZ");
    prober.submit(1, "C:\\FILES\\WITH.ARC");
    prober.submit(2, "C:\\FILES\\TWO.ARC", "PKXARC C:\\FILES\\TWO.ARC  FILE_ID.DIZ > nul");
    held.wait_until_entered();
    ArchiveProber::Probe two = prober.take(2, [] { FAIL() << "waited"; });
    EXPECT_TRUE(two.holds_member);
    EXPECT_EQ(two.description, std::vector<std::string>{"First"});
    held.go = true;
  }
  EXPECT_EQ(scratch_directories(), 0);
}

// The caller's wait hands control back while it waits, and what it throws
// (an abort) leaves the prober usable and its destruction clean.
TEST_F(ArchiveProberTest, AWaitCanBeAbortedByTheCaller) {
  HeldFileSystem held(fs_, "C:\\FILES\\WITH.ARC");
  ArchiveProber prober(held, runner_, {}, "FILE_ID.DIZ");
  prober.submit(1, "C:\\FILES\\WITH.ARC");
  held.wait_until_entered();
  EXPECT_THROW(prober.take(1, [] { throw 1; }), int);
  int waits = 0;
  EXPECT_TRUE(prober
                  .take(1,
                        [&] {
                          if (++waits == 2) held.go = true;
                        })
                  .holds_member);
  EXPECT_GE(waits, 2);
}

}  // namespace
}  // namespace kobrix
