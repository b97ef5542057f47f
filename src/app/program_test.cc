// The real program on a real board tree: a stop signal in the middle of a
// run, a second run while one is going, a run killed outright, a full disk.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/temp_directory.h"

extern char** environ;

namespace kobrix {
namespace {

using Tree = std::map<std::string, std::string>;

// Every regular file below `dir`, by path relative to it.
void read_tree(const std::string& dir, const std::string& prefix, Tree& out) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = dir + "/" + name;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      read_tree(path, prefix + name + "/", out);
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      out[prefix + name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  ::closedir(d);
}

Tree tree_of(const std::string& dir) {
  Tree out;
  read_tree(dir, "", out);
  return out;
}

// Without the log and the backups: a restore consumes the backups of the
// run before, as the run's own.
Tree without_log_and_backups(Tree tree) {
  std::erase_if(tree, [](const auto& entry) {
    return entry.first.ends_with(".LOG") || entry.first.ends_with(".BAK");
  });
  return tree;
}

bool wait_for(const std::string& path, int seconds = 20) {
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  struct stat st;
  while (::stat(path.c_str(), &st) != 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// A board in a temporary directory mapped as drive C, with a sorter program
// SLOWSORT in a directory of its own. It sorts nothing; on the call whose
// number the file BLOCK beside it holds, it creates WAITING and waits until
// BLOCK is gone.
class ProgramTest : public testing::Test {
 protected:
  ProgramTest() {
    for (const char* dir :
         {"board", "board/BBS", "board/FILES", "board/FILES/GAMES", "tools", "io"}) {
      root_.mkdir(dir);
    }
    root_.write("board/FILES/A.ZIP", "a");
    root_.write("board/FILES/GAMES/B.ZIP", "bb");
    root_.write("board/FILES/GAMES/C.TXT", "ccc");
    root_.write("board/BBS/ONE.DIR", fms_line("A.ZIP", "Old description of A") +
                                         fms_line("B.ZIP", "Old description of B"));
    root_.write("tools/SLOWSORT",
                "#!/bin/sh\n"
                "dir=$(dirname \"$0\")\n"
                "n=$(( $(cat \"$dir/CALLS\" 2>/dev/null || echo 0) + 1 ))\n"
                "echo $n > \"$dir/CALLS\"\n"
                "if [ \"$(cat \"$dir/BLOCK\" 2>/dev/null)\" = \"$n\" ]; then\n"
                "  touch \"$dir/WAITING\"\n"
                "  while [ -e \"$dir/BLOCK\" ]; do sleep 0.02; done\n"
                "fi\n");
    ::chmod((root_ / "tools/SLOWSORT").c_str(), 0755);
    write_config(true);
  }

  static std::string fms_line(const std::string& name, const std::string& description) {
    std::string line = name + std::string(13 - name.size(), ' ') + "        1  06-01-94  " +
                       description + std::string(46 - description.size(), ' ') + "999\r\n";
    return line;
  }

  void write_config(bool slow_sorter) {
    std::string config =
        "LOGFILE C:\\BBS\\KOBRIX.LOG\r\nLOGLEVEL 2\r\nNAMEFILE C:\\BBS\\FIDX.DEF\r\n"
        "LOCATIONFILE C:\\BBS\\LIDX.DEF\r\nTABFILE C:\\BBS\\FIDXT.DEF\r\n"
        "FILESPEC C:\\FILES\\*.* /S\r\n"
        "FMSFILE C:\\BBS\\ONE.DIR\r\nFMSMISSING MISSING\r\nFMSALPHA C:\\BBS\\ALL.DIR\r\n";
    if (slow_sorter) config += "SORTER SLOWSORT\r\n";
    root_.write("board/BBS/KOBRIX.CFG", config);
  }

  std::string board() const { return root_ / "board"; }

  // Starts the program on the board, in the board's directory; its output
  // goes to io/NAME.out and io/NAME.err.
  pid_t start(const std::string& name, const std::string& config = "C:\\BBS\\KOBRIX.CFG") {
    std::vector<std::string> words = {KOBRIX_BINARY, "--drive", "C=" + board(), config};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::string path = "PATH=" + (root_ / "tools") + ":/usr/bin:/bin";
    std::vector<std::string> env_words = {path, "TZ=UTC", "TERM=dumb"};
    std::vector<char*> env;
    for (std::string& word : env_words) env.push_back(word.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string out = root_ / ("io/" + name + ".out");
    std::string err = root_ / ("io/" + name + ".err");
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, board().c_str());
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(rc, 0);
    return pid;
  }

  static int wait_exit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  int run(const std::string& name, const std::string& config = "C:\\BBS\\KOBRIX.CFG") {
    return wait_exit(start(name, config));
  }
  std::string output(const std::string& name) const { return root_.read("io/" + name + ".out"); }
  std::string errors(const std::string& name) const { return root_.read("io/" + name + ".err"); }

  // Blocks the sorter's `call`-th call from now.
  void block_sorter(int call = 1) {
    ::unlink((root_ / "tools/CALLS").c_str());
    root_.write("tools/BLOCK", std::to_string(call) + "\n");
  }
  void release_sorter() {
    ::unlink((root_ / "tools/BLOCK").c_str());
    ::unlink((root_ / "tools/WAITING").c_str());
  }
  bool sorter_waiting() { return wait_for(root_ / "tools/WAITING"); }

  TempDirectory root_;
};

// The files a run rewrites stay the files the board knows: a listing kept in
// lower case keeps its name, its mode and its group (a group-writable listing
// in a setgid directory stays writable by the board), and a listing that is a
// symlink is written through to its target. Nothing of the run's own is left.
TEST_F(ProgramTest, RewrittenFilesKeepNameModeGroupAndSymlink) {
  write_config(false);
  ASSERT_EQ(run("first"), 0) << output("first");
  const std::string bbs = board() + "/BBS";
  root_.mkdir("store");
  ASSERT_EQ(::rename((bbs + "/ONE.DIR").c_str(), (bbs + "/one.dir").c_str()), 0);
  ASSERT_EQ(::rename((bbs + "/FIDX.DEF").c_str(), (bbs + "/fidx.def").c_str()), 0);
  ASSERT_EQ(::rename((bbs + "/ALL.DIR").c_str(), (root_ / "store/all.dir").c_str()), 0);
  ASSERT_EQ(::symlink((root_ / "store/all.dir").c_str(), (bbs + "/ALL.DIR").c_str()), 0);
  ASSERT_EQ(::chmod(bbs.c_str(), 02775), 0);
  const gid_t group = ::geteuid() == 0 ? 4242 : ::getegid();
  for (const char* file : {"one.dir", "fidx.def"}) {
    ASSERT_EQ(::chown((bbs + "/" + file).c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod((bbs + "/" + file).c_str(), 0664), 0);
  }
  root_.write("board/FILES/D.ZIP", "dddd");
  root_.write("store/all.dir", "stale\r\n");

  ASSERT_EQ(run("second"), 0) << output("second");
  for (const char* file : {"one.dir", "fidx.def"}) {
    struct stat st;
    ASSERT_EQ(::lstat((bbs + "/" + file).c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0664u) << file;
    EXPECT_EQ(st.st_gid, group) << file;
  }
  EXPECT_NE(root_.read("board/BBS/one.dir").find("D.ZIP"), std::string::npos);
  struct stat link;
  ASSERT_EQ(::lstat((bbs + "/ALL.DIR").c_str(), &link), 0);
  EXPECT_TRUE(S_ISLNK(link.st_mode));
  const std::string alpha = root_.read("store/all.dir");
  EXPECT_TRUE(alpha.find("A.ZIP") != std::string::npos && alpha.find("stale") == std::string::npos)
      << alpha;
  const Tree files = tree_of(bbs);
  for (const char* gone : {"ONE.DIR", "FIDX.DEF"}) EXPECT_EQ(files.count(gone), 0u) << gone;
  for (const auto& [name, contents] : files) {
    EXPECT_EQ(name.find(".kobrix-new"), std::string::npos) << name;
  }
  EXPECT_EQ(tree_of(root_ / "store").size(), 1u);
}

// SIGTERM while the run waits for its sorter, on a board that has been run
// before: at the sort of the index (call 1) and at the sort of the FMS
// file's .SRT copy (call 3). The run stops at its next poll, every file is
// put back byte for byte, and the exit code is 255.
class TermSignalTest : public ProgramTest, public testing::WithParamInterface<int> {};

TEST_P(TermSignalTest, PutsEveryFileBack) {
  write_config(false);
  ASSERT_EQ(run("first"), 0) << output("first");
  write_config(true);
  const Tree before = tree_of(board() + "/BBS");

  block_sorter(GetParam());
  pid_t pid = start("stopped");
  ASSERT_TRUE(sorter_waiting());
  ::kill(pid, SIGTERM);
  release_sorter();
  EXPECT_EQ(wait_exit(pid), 255);
  EXPECT_EQ(without_log_and_backups(tree_of(board() + "/BBS")), without_log_and_backups(before));
  std::string log = tree_of(board() + "/BBS")["KOBRIX.LOG"];
  EXPECT_NE(log.find("aborted by SIGTERM\r\n"), std::string::npos);
  EXPECT_NE(output("stopped").find("KOBRIX Aborted!"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Program, TermSignalTest, testing::Values(1, 3));

// A second run with the same configuration while the first is going stops
// at once, with its message on the screen and the error stream, exit code
// 1, and changes nothing; the first one ends normally.
TEST_F(ProgramTest, SecondRunStopsWhileTheFirstIsGoing) {
  block_sorter();
  pid_t first = start("first");
  ASSERT_TRUE(sorter_waiting());
  const Tree during = tree_of(board());
  EXPECT_EQ(run("second"), 1);
  EXPECT_EQ(tree_of(board()), during);
  const std::string message =
      "KOBRIX is already running with C:\\BBS\\KOBRIX.CFG! Nothing was changed.";
  EXPECT_EQ(errors("second"), "kobrix: " + message + "\n");
  EXPECT_NE(output("second").find(message), std::string::npos);
  release_sorter();
  EXPECT_EQ(wait_exit(first), 0) << output("first");
}

// While a run works, neither a configuration file replaced under it (as an
// editor or "sed -i" does: a new file renamed over the old) nor another
// configuration file naming the same index and listings starts a second
// run: it stops at once, changes nothing, and the first ends normally.
TEST_F(ProgramTest, NoSecondRunOnTheSameBoardFiles) {
  write_config(false);
  ASSERT_EQ(run("first"), 0) << output("first");
  write_config(true);
  const std::string config = root_.read("board/BBS/KOBRIX.CFG");
  ASSERT_EQ(::mkdir((root_ / "board/OTHER").c_str(), 0755), 0);
  root_.write("board/OTHER/NIGHT.CFG", config);
  block_sorter();
  pid_t first = start("first");
  ASSERT_TRUE(sorter_waiting());
  root_.write("board/BBS/KOBRIX.NEW", config);
  ASSERT_EQ(
      ::rename((root_ / "board/BBS/KOBRIX.NEW").c_str(), (root_ / "board/BBS/KOBRIX.CFG").c_str()),
      0);
  const Tree during = tree_of(board() + "/BBS");
  EXPECT_EQ(run("replaced"), 1);
  EXPECT_EQ(errors("replaced"),
            "kobrix: KOBRIX is already running with C:\\BBS\\KOBRIX.CFG! Nothing was changed.\n");
  EXPECT_EQ(run("other", "C:\\OTHER\\NIGHT.CFG"), 1);
  EXPECT_EQ(errors("other"),
            "kobrix: KOBRIX is already running on the files in C:\\BBS\\! Nothing was changed.\n");
  Tree after = tree_of(board() + "/BBS");
  after.erase("KOBRIX.LOG");
  Tree expected = during;
  expected.erase("KOBRIX.LOG");
  EXPECT_EQ(after, expected);
  release_sorter();
  EXPECT_EQ(wait_exit(first), 0) << output("first");
}

// A run killed outright in the middle of its FMS file leaves no lock
// behind, not even while the sorter it started still runs, and its run
// file: the next run puts its backups back first and then gives the board a
// complete run gives it.
TEST_F(ProgramTest, KilledRunLeavesNoLockAndIsPutBackByTheNext) {
  write_config(false);
  ASSERT_EQ(run("first"), 0) << output("first");
  ASSERT_EQ(run("second"), 0) << output("second");
  const Tree complete = without_log_and_backups(tree_of(board() + "/BBS"));
  write_config(true);
  block_sorter(3);
  pid_t killed = start("killed");
  ASSERT_TRUE(sorter_waiting());
  ::kill(killed, SIGKILL);
  EXPECT_EQ(wait_exit(killed), 128 + SIGKILL);
  EXPECT_TRUE(root_.exists("board/BBS/KOBRIX.RUN"));
  write_config(false);
  int code = run("next");
  release_sorter();
  EXPECT_EQ(code, 0) << output("next");
  EXPECT_EQ(errors("next"), "");
  EXPECT_NE(output("next").find("Unfinished Run Found! Restoring its Backups\nRestoring "),
            std::string::npos)
      << output("next");
  EXPECT_EQ(without_log_and_backups(tree_of(board() + "/BBS")), complete);
}

// A write that fails because the disk is full (the FMS file's .SRT copy
// is a link to /dev/full): the message on the screen and the error stream,
// a "!" log line, every file put back, exit code 1.
TEST_F(ProgramTest, FullDiskStopsTheRunAndPutsTheFilesBack) {
  write_config(false);
  ASSERT_EQ(run("first"), 0) << output("first");
  ASSERT_EQ(::symlink("/dev/full", (root_ / "board/BBS/ONE.SRT").c_str()), 0);
  const Tree before = tree_of(board() + "/BBS");
  EXPECT_EQ(run("full"), 1);
  EXPECT_EQ(without_log_and_backups(tree_of(board() + "/BBS")), without_log_and_backups(before));
  const std::string message = "Writing C:\\BBS\\ONE.SRT failed (disk full)!";
  EXPECT_EQ(errors("full"), "kobrix: " + message + "\n");
  EXPECT_NE(output("full").find(message), std::string::npos);
  std::string log = tree_of(board() + "/BBS")["KOBRIX.LOG"];
  EXPECT_NE(log.find(" " + message + "\r\n"), std::string::npos) << log;
}

// A really full disk: the board on a small tmpfs of its own (in a mount
// namespace; skipped where that cannot be made), filled but for a few
// kilobytes, more on each try, until a run gets through. Every run that
// fails ends with exit code 1 and its message on standard error, and leaves
// the index and the listings as they were; the failures come at several
// points of the run.
TEST_F(ProgramTest, FullFileSystem) {
  std::string listing;
  for (int i = 0; i < 300; ++i) {
    std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
    root_.write("board/FILES/" + name, "x");
    listing += fms_line(name, "Description of file " + std::to_string(i));
  }
  root_.write("board/BBS/ONE.DIR", listing);
  write_config(false);
  ASSERT_EQ(run("first"), 0) << output("first");
  const Tree before = without_log_and_backups(tree_of(board() + "/BBS"));
  root_.mkdir("mnt");
  root_.write("tools/onfull.sh",
              "set -u\n"
              "mount -t tmpfs -o size=8m none \"$1\" || exit 99\n"
              "cp -a \"$2/.\" \"$1/\"\n"
              "fill=$(( $(df -k --output=avail \"$1\" | tail -1) - $4 ))\n"
              "[ $fill -le 0 ] || fallocate -l ${fill}KiB \"$1/FILLER\"\n"
              "\"$5\" --drive \"C=$1\" 'C:\\BBS\\KOBRIX.CFG' >\"$3/out\" 2>\"$3/err\"\n"
              "echo $? >\"$3/rc\"\n"
              "rm -rf \"$3/BBS\"; cp -a \"$1/BBS\" \"$3/\"\n");
  std::set<std::string> failures;
  int free_kb = 0;
  for (;; free_kb = free_kb * 3 / 2 + 8) {
    ASSERT_LT(free_kb, 8192);
    std::string command = "unshare -m sh " + (root_ / "tools/onfull.sh") + " " + (root_ / "mnt") +
                          " " + board() + " " + (root_ / "io") + " " + std::to_string(free_kb) +
                          " " + KOBRIX_BINARY + " 2>/dev/null";
    int status = std::system(command.c_str());
    if (!root_.exists("io/rc")) GTEST_SKIP() << "no tmpfs in a mount namespace here";
    int code = std::stoi(root_.read("io/rc"));
    ::unlink((root_ / "io/rc").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << free_kb;
    if (code == 0) break;
    std::string where = std::to_string(free_kb) + " KiB free";
    ASSERT_EQ(code, 1) << where << ": " << root_.read("io/out");
    std::string error = root_.read("io/err");
    EXPECT_TRUE(error.starts_with("kobrix: ") && error.ends_with(" failed (disk full)!\n"))
        << where << ": " << error;
    failures.insert(error);
    EXPECT_EQ(without_log_and_backups(tree_of(root_ / "io/BBS")), before) << where;
  }
  EXPECT_GE(failures.size(), 3u) << free_kb;
}

// A directory whose DOS path is longer than a location record holds (63
// characters): its files stay out of the index (cut, the path would name
// its parent), a "!" line names it, and their listing entries keep their
// descriptions; a directory of exactly 63 characters is indexed as usual.
TEST_F(ProgramTest, DirectoryTooLongForTheIndexIsNamedAndKeptOut) {
  write_config(false);
  std::string dir = "board/FILES";
  std::string dos = "C:\\FILES\\";
  for (int level = 1; level <= 7; ++level) {
    dir += "/DEEPDIR" + std::to_string(level);
    dos += "DEEPDIR" + std::to_string(level) + "\\";
    root_.mkdir(dir);
    if (level == 6) root_.write(dir + "/Y.ZIP", "y");
  }
  root_.write(dir + "/Z.ZIP", "zz");
  ASSERT_EQ(dos.size(), 72u);
  root_.write("board/BBS/ONE.DIR", fms_line("A.ZIP", "Old description of A") +
                                       fms_line("Y.ZIP", "Sixth level") +
                                       fms_line("Z.ZIP", "Seventh level"));
  ASSERT_EQ(run("deep"), 0) << output("deep");
  Tree bbs = tree_of(board() + "/BBS");
  EXPECT_NE(bbs["FIDX.DEF"].find("Y.ZIP"), std::string::npos);
  EXPECT_EQ(bbs["FIDX.DEF"].find("Z.ZIP"), std::string::npos);
  EXPECT_EQ(bbs["LIDX.DEF"].find("DEEPDIR7"), std::string::npos);
  EXPECT_NE(bbs["KOBRIX.LOG"].find("Path Too Long for the Index: " + dos + "\r\n"),
            std::string::npos)
      << bbs["KOBRIX.LOG"];
  EXPECT_NE(bbs["ONE.DIR"].find("Z.ZIP               2   06-01-94  Seventh level"),
            std::string::npos)
      << bbs["ONE.DIR"];
  EXPECT_NE(bbs["ONE.DIR"].find("Sixth level"), std::string::npos);
}

// The line-length stop on a nearly full disk (a 2,000-line FMS file with
// one short line): whatever the room left, no night loses the listing.
// After each night it is whole, or the run file is there and its backup is
// whole; once there is room again the next night puts it back whole. Every
// night ends with exit code 1.
TEST_F(ProgramTest, LineLengthStopOnANearlyFullDiskLosesNothing) {
  std::string listing;
  for (int i = 0; i < 2000; ++i) {
    std::string name = "F" + std::to_string(10000 + i) + ".ZIP";
    std::string line = fms_line(name, "Description of file " + std::to_string(i));
    if (i == 1000) line.erase(60, 1);
    listing += line;
  }
  root_.write("board/BBS/ONE.DIR", listing);
  write_config(false);
  root_.mkdir("mnt");
  root_.write(
      "tools/nights.sh",
      "set -u\n"
      "mount -t tmpfs -o size=8m none \"$1\" || exit 99\n"
      "cp -a \"$2/.\" \"$1/\"\n"
      "fill=$(( $(df -k --output=avail \"$1\" | tail -1) - $4 ))\n"
      "[ $fill -le 0 ] || fallocate -l ${fill}KiB \"$1/FILLER\"\n"
      "for night in 1 2 3; do\n"
      "  [ $night -lt 3 ] || rm -f \"$1/FILLER\"\n"
      "  \"$5\" --drive \"C=$1\" 'C:\\BBS\\KOBRIX.CFG' >\"$3/out$night\" 2>\"$3/err$night\"\n"
      "  echo $? >\"$3/rc$night\"\n"
      "  rm -rf \"$3/BBS$night\"; cp -a \"$1/BBS\" \"$3/BBS$night\"\n"
      "done\n");
  for (int free_kb = 120; free_kb <= 720; free_kb += 40) {
    std::string command = "unshare -m sh " + (root_ / "tools/nights.sh") + " " + (root_ / "mnt") +
                          " " + board() + " " + (root_ / "io") + " " + std::to_string(free_kb) +
                          " " + KOBRIX_BINARY + " 2>/dev/null";
    int status = std::system(command.c_str());
    if (!root_.exists("io/rc3")) GTEST_SKIP() << "no tmpfs in a mount namespace here";
    ASSERT_TRUE(WIFEXITED(status)) << free_kb;
    for (int night = 1; night <= 3; ++night) {
      std::string n = std::to_string(night);
      std::string where = std::to_string(free_kb) + " KiB free, night " + n;
      EXPECT_EQ(std::stoi(root_.read("io/rc" + n)), 1) << where << ": " << root_.read("io/out" + n);
      Tree bbs = tree_of(root_ / ("io/BBS" + n));
      bool whole = bbs["ONE.DIR"] == listing;
      bool kept = bbs.count("KOBRIX.RUN") == 1 && bbs["ONE.BAK"] == listing;
      EXPECT_TRUE(whole || (night < 3 && kept))
          << where << ": ONE.DIR " << bbs["ONE.DIR"].size() << " bytes, ONE.BAK "
          << bbs["ONE.BAK"].size() << " bytes, run file " << bbs.count("KOBRIX.RUN") << "\n"
          << root_.read("io/err" + n);
      ::unlink((root_ / ("io/rc" + n)).c_str());
    }
  }
}

}  // namespace
}  // namespace kobrix
