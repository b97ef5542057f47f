// Whole runs of a realistic board over two nights, stopped or failed at every
// point: the board's index and listings are afterwards as before the run or
// as a complete run leaves them, nothing the sysop wrote is lost, and the
// next run repairs what is left over.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/run_sequence.h"
#include "commands/archive_commands.h"
#include "commands/qsort.h"
#include "fms/process_files.h"
#include "platform/text.h"
#include "testing/archive_encoders.h"
#include "testing/faulty_file_system.h"
#include "testing/test_run.h"

namespace kobrix {
namespace {

using Files = std::map<std::string, std::string>;

constexpr char kConfig[] = "C:\\BBS\\KOBRIX.CFG";

// The index files, the two FMS files and the alphabetical listing.
const std::vector<std::string> kBoardFiles = {"C:\\BBS\\FIDX.DEF",  "C:\\BBS\\LIDX.DEF",
                                              "C:\\BBS\\FIDXT.DEF", "C:\\BBS\\ONE.DIR",
                                              "C:\\BBS\\TWO.DIR",   "C:\\BBS\\ALL.DIR"};

std::string backup_of(const std::string& name) {
  return name.substr(0, name.size() - 4) + ".BAK";
}

// An FMS main line of the default widths.
std::string fms_line(std::string_view name, std::string_view size, std::string_view description) {
  return fit(name, 13) + size_field(size) + " 06-01-94  " + fit(description, 46) + "999";
}
std::string extended(std::string_view text) {
  return fit(" " + std::string(text), 82);
}
std::string header(std::string_view text) {
  return fit(text, 82);
}

std::string lines(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& line : list) text += line + "\r\n";
  return text;
}

std::string game_zip() {
  std::string diz =
      "\xfe Great Game v2.0 \xfe\r\nA fine game\r\nfor the whole family.\r\n"
      "> A quote from the author\r\n";
  return test::zip_archive({{"GAME.EXE", 0, "MZ game", "MZ game"}, {"FILE_ID.DIZ", 0, diz, diz}});
}

// Searches in the directory `unreadable` (a DOS path ending in "\\") fail
// as a directory without read permission does.
class DirectoryFaults : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  int find_first(std::string_view spec, uint8_t attr, Search& search) override {
    if (!unreadable.empty() && spec.starts_with(unreadable)) return kAccessDenied;
    return FileSystemWrapper::find_first(spec, attr, search);
  }
  std::string unreadable;
};

// The board before its first night: an RFM index whose first directory
// sends files offline after 30 days, two FMS files (the first in the date
// layout, the second with its extended lines after the main line) and an
// alphabetical listing. On the second night, 35 days later, OLD.ZIP goes
// offline, NOTES.TXT has gone, NEW.ZIP has come and EDIT.ZIP was replaced.
class Board {
 public:
  using Snapshot = std::map<std::string, std::pair<std::string, DateTime>>;

  Board() : watch(fs), faulty(watch), runner(faulty, &builtins) {
    register_qsort(builtins);
    register_archive_commands(builtins);
    const DateTime uploaded{1994, 6, 1, 12, 0, 0};
    fs.add_file(
        kConfig,
        lines({"LOGFILE C:\\BBS\\KOBRIX.LOG", "LOGLEVEL 2", "MAKERFM", "NAMEFILE C:\\BBS\\FIDX.DEF",
               "LOCATIONFILE C:\\BBS\\LIDX.DEF", "TABFILE C:\\BBS\\FIDXT.DEF",
               "FILESPEC C:\\OLD\\*.* C:\\OFFLINE 30", "FILESPEC C:\\FILES\\*.*",
               "FILESPEC C:\\UTILS\\*.*", "FMSFILE C:\\BBS\\ONE.DIR", "FMSFILE C:\\BBS\\TWO.DIR",
               "FMSMISSING MISSING", "FMSALPHA C:\\BBS\\ALL.DIR", "FILEID FILE_ID.DIZ", "GIF",
               "BULLETINFILE C:\\BBS\\OFFLINE.TXT 40"}));
    fs.add_file("C:\\BBS\\ONE.DIR", lines({header("\\FMS"), extended("Old second line of the game"),
                                           extended("Old first line of the game"),
                                           fms_line("GAME.ZIP", "0", "Old game description"),
                                           fms_line("SHOT.GIF", "14", "Screen shot"),
                                           fms_line("OLD.ZIP", "3", "An old upload"),
                                           fms_line("GONE.ZIP", "9", "Deleted long ago")}));
    fs.add_file("C:\\BBS\\TWO.DIR", lines({header("\\FMS TOP"), fms_line("EDIT.ZIP", "4", "Editor"),
                                           extended("with macros"), extended("and colours"),
                                           fms_line("TOOLS.ZIP", "5", "Tools")}));
    fs.add_file("C:\\FILES\\GAME.ZIP", game_zip(), uploaded);
    fs.add_file("C:\\FILES\\SHOT.GIF", std::string("GIF89a\x80\x02\xe0\x01\xf7\x00\x00;", 14),
                uploaded);
    fs.add_file("C:\\OLD\\OLD.ZIP", "old", uploaded);
    fs.add_file("C:\\FILES\\NOTES.TXT", "notes", uploaded);
    fs.add_file("C:\\UTILS\\EDIT.ZIP", "edit", uploaded);
    fs.add_file("C:\\UTILS\\TOOLS.ZIP", "tools", uploaded);
    fs.add_directory("C:\\OFFLINE");
  }

  // The board after its first clean night.
  static const Snapshot& after_first_night() {
    static const Snapshot first = [] {
      Board board;
      EXPECT_EQ(board.run_night(1), 0);
      return board.snapshot();
    }();
    return first;
  }

  // What happens on the board before night 1 or 2: the uploads of the day.
  void prepare_night(int night) {
    if (night == 2 && !fs.has_file("C:\\UTILS\\NEW.ZIP")) {
      fs.delete_file("C:\\FILES\\NOTES.TXT");
      fs.add_file("C:\\UTILS\\NEW.ZIP", "new", DateTime{2026, 6, 4, 8, 0, 0});
      fs.add_file("C:\\UTILS\\EDIT.ZIP", "edit v2", DateTime{2026, 6, 4, 8, 0, 0});
    }
  }

  // Runs night 1 or 2 (again, when asked twice) and returns its exit code.
  // The keys come from `keys` when given.
  int run_night(int night, Keyboard* keys = nullptr,
                const std::vector<std::string>& allow_empty = {}) {
    prepare_night(night);
    DateTime date = night == 1 ? DateTime{2026, 5, 1, 22, 14, 3} : DateTime{2026, 6, 5, 22, 14, 3};
    clock.time = date;
    fs.set_time(date);
    FakeKeyboard no_keys;
    terminal.output.clear();
    Keyboard& used = keys != nullptr ? *keys : no_keys;
    return run_kobrix(Platform{faulty, runner, clock, used, terminal}, kConfig, allow_empty);
  }

  // The board's files with their times, to start another board from.
  Snapshot snapshot() {
    Snapshot out;
    for (const std::string& name : fs.files()) out[name] = {fs.contents(name), fs.mtime(name)};
    return out;
  }
  void load(const Snapshot& files) {
    for (const std::string& name : fs.files()) fs.delete_file(name);
    for (const auto& [name, file] : files) fs.add_file(name, file.first, file.second);
  }

  Files files() {
    Files out;
    for (const std::string& name : fs.files()) out[name] = fs.contents(name);
    return out;
  }

  FakeFileSystem fs;
  DirectoryFaults watch;
  FaultyFileSystem faulty;
  BuiltinRegistry builtins;
  FakeCommandRunner runner;
  FakeClock clock;
  FakeTerminal terminal;
};

// The files of a board after `nights` clean nights.
Files after_clean_nights(int nights) {
  Board board;
  for (int night = 1; night <= nights; ++night) EXPECT_EQ(board.run_night(night), 0);
  return board.files();
}

std::string at(const Files& files, const std::string& name) {
  auto it = files.find(name);
  return it == files.end() ? "<none>" : it->second;
}

// The files the sysop and the callers wrote: the uploads, wherever the date
// check may have moved them.
void expect_uploads_kept(const Files& before, const Files& after, const std::string& where) {
  for (const auto& [name, contents] : before) {
    if (!name.starts_with("C:\\FILES\\") && !name.starts_with("C:\\UTILS\\") &&
        !name.starts_with("C:\\OLD\\")) {
      continue;
    }
    std::string offline = "C:\\OFFLINE\\" + name.substr(name.rfind('\\') + 1);
    EXPECT_TRUE(at(after, name) == contents || at(after, offline) == contents)
        << name << " lost, " << where;
  }
}

// The descriptions of an FMS file or listing: the description field of each
// main line and the text of each extended line.
std::set<std::string> descriptions(const std::string& text) {
  std::set<std::string> out;
  for (const std::string& line : crlf_lines(text)) {
    if (line.starts_with("\\FMS")) continue;
    out.insert(trim(line[0] == ' ' ? line : line.substr(std::min<size_t>(33, line.size()), 46)));
  }
  return out;
}

// Everything but the backups and the log: what the board reads. Without
// the bulletins, when a night that went on after a failure is compared: the
// next night is another night.
Files board_view(const Files& files, bool with_bulletins = true) {
  Files out;
  for (const auto& [name, contents] : files) {
    if (name.ends_with(".BAK") || name.ends_with(".LOG")) continue;
    if (!with_bulletins && name.starts_with("C:\\BBS\\OFFLINE")) continue;
    out[name] = contents;
  }
  return out;
}

// The same files with the same contents, naming those that differ.
void expect_same_files(const Files& actual, const Files& expected, const std::string& where) {
  std::set<std::string> names;
  for (const auto& [name, contents] : actual) names.insert(name);
  for (const auto& [name, contents] : expected) names.insert(name);
  for (const std::string& name : names) {
    EXPECT_EQ(at(actual, name), at(expected, name)) << name << ", " << where;
  }
}

TEST(WholeRunTest, CleanNightsRewriteEveryFile) {
  Board board;
  Files start = board.files();
  ASSERT_EQ(board.run_night(1), 0) << board.terminal.output;
  Files first = board.files();
  ASSERT_EQ(board.run_night(2), 0);
  Files second = board.files();
  for (const std::string& name : kBoardFiles) {
    EXPECT_NE(at(first, name), at(start, name)) << name;
    EXPECT_NE(at(second, name), at(first, name)) << name;
    EXPECT_NE(at(second, name), "<none>") << name;
  }
  EXPECT_EQ(at(second, "C:\\OFFLINE\\OLD.ZIP"), "old");
  EXPECT_EQ(second.count("C:\\OLD\\OLD.ZIP"), 0u);
  EXPECT_NE(at(second, "C:\\BBS\\ONE.DIR").find("Great Game v2.0"), std::string::npos);
  EXPECT_NE(at(second, "C:\\BBS\\OFFLINE.TXT"), "<none>");
  EXPECT_TRUE(board.faulty.shared_between_threads());
}

// The n-th mutating operation of a night fails (a full disk), for every n of
// both nights; once alone, and once with every later operation failing too
// (the disk stays full). After a single failure every board file reads as
// before the night or as after a clean one (the listing also as the first
// FMS file left it, when the second one failed); after lasting failures the
// files or their backups still hold what they held before. Either way the
// uploads are all there, and clean nights afterwards give the board of two
// clean nights.
//
// The archives are listed and extracted on threads of their own, as in a
// night on the host, so the operations of those threads and of the main one
// interleave in an order that may change from one run to the next: the n-th
// operation is not always the same one, and the checks hold whichever it is.
// The sweep ends at the first n that no operation of the night reaches.
//
// The same for the reads (a disk that goes bad): every open for reading,
// read and search of both nights fails in turn, once or from then on.
struct Sweep {
  FaultyFileSystem::Kind kind;
  bool persistent;
};

class FaultSweepTest : public testing::TestWithParam<Sweep> {};

TEST_P(FaultSweepTest, EveryOperationOfTwoNights) {
  const bool persistent = GetParam().persistent;
  const FaultyFileSystem::Kind kind = GetParam().kind;
  const int code_injected = kind == FaultyFileSystem::Kind::kWrites ? kDiskFull : kGeneralFailure;
  std::map<std::string, int> outcomes;
  const Files clean[] = {Board().files(), after_clean_nights(1), after_clean_nights(2)};
  int points = 0;
  for (int night = 1; night <= 2; ++night) {
    const Files& before = clean[night - 1];
    const Files& after = clean[night];
    for (int n = 1;; ++n) {
      Board board;
      if (night == 2) board.load(Board::after_first_night());
      board.prepare_night(night);
      const Files start = board.files();
      board.faulty.fail_nth(n, code_injected, persistent, kind);
      ASSERT_TRUE(board.faulty.shared_between_threads());
      int code = board.run_night(night);
      if (board.faulty.failures() == 0) break;
      ++points;
      std::string where = "night " + std::to_string(night) + ", " + board.faulty.first_failure() +
                          " (operation " + std::to_string(n) + ")";
      Files result = board.files();
      // The configuration file that cannot be opened ends the run before it
      // touched anything, as a missing one does.
      const bool config_unread = board.faulty.first_failure() == "open " + std::string(kConfig);
      EXPECT_TRUE(code == 0 || code == 1 || (code == 255 && config_unread))
          << "exit code " << code << ", " << where;
      ++outcomes["exit " + std::to_string(code)];
      if (code == 0) {
        // The failure was one a step may pass over (a move, a bulletin, a
        // description file, a working file's delete): the night ends with
        // complete files, and what the sysop wrote that a clean night keeps
        // is all there.
        for (const std::string& name : kBoardFiles) {
          ASSERT_NE(at(result, name), "<none>") << name << ", " << where;
          if (!name.ends_with(".DIR")) continue;
          std::set<std::string> kept = descriptions(at(result, name));
          for (const std::string& text : descriptions(at(before, name))) {
            if (descriptions(at(after, name)).count(text) == 0) continue;
            EXPECT_EQ(kept.count(text), 1u) << name << " lost \"" << text << "\", " << where;
          }
        }
      }
      for (const std::string& name : code == 0 ? std::vector<std::string>{} : kBoardFiles) {
        std::string now = at(result, name);
        bool kept = now == at(before, name) || now == at(after, name) ||
                    (name.ends_with("ALL.DIR") && now == at(after, backup_of(name)));
        if (persistent && !kept) {
          const std::string backup = at(result, backup_of(name));
          kept = backup == at(before, name) ||
                 (name.ends_with("ALL.DIR") && backup == at(after, backup_of(name)));
        }
        EXPECT_TRUE(kept) << name << " holds " << now.substr(0, 200) << "\nbefore "
                          << at(before, name).substr(0, 200) << "\nafter "
                          << at(after, name).substr(0, 200) << "\n, " << where << " code " << code;
      }
      expect_uploads_kept(start, result, where);

      board.faulty.fail_nth(0, 0);
      for (int later = night; later <= 2; ++later) EXPECT_EQ(board.run_night(later), 0) << where;
      expect_same_files(board_view(board.files(), code != 0), board_view(clean[2], code != 0),
                        "repaired after " + where);
      ASSERT_LT(n, 100000);
    }
  }
  EXPECT_GT(points, 100);
  std::string summary;
  for (const auto& [outcome, count] : outcomes) {
    summary += " " + outcome + ": " + std::to_string(count);
  }
  std::printf("%d fault points;%s\n", points, summary.c_str());
}

INSTANTIATE_TEST_SUITE_P(WholeRun, FaultSweepTest,
                         testing::Values(Sweep{FaultyFileSystem::Kind::kWrites, false},
                                         Sweep{FaultyFileSystem::Kind::kWrites, true},
                                         Sweep{FaultyFileSystem::Kind::kReads, false},
                                         Sweep{FaultyFileSystem::Kind::kReads, true}),
                         [](const testing::TestParamInfo<Sweep>& sweep) {
                           return std::string(sweep.param.kind == FaultyFileSystem::Kind::kWrites
                                                  ? "Writes"
                                                  : "Reads") +
                                  (sweep.param.persistent ? "Persistent" : "Once");
                         });

// The two stops a night foresees, with every operation (write or read) of
// the night failing in turn, once or from then on: an FMS file with a line
// of the wrong length (TWO.DIR; the run ends with 1, the index and ONE.DIR
// rebuilt, TWO.DIR and the listing put back) and a scan that finds nothing
// (every upload gone; exit 0, the board put back). Each board file reads as
// before the night or as after the stop without a fault, or, while the run
// file is there, its backup does; the night run again without the fault
// ends as the stop without a fault does and keeps every description that
// the stop without a fault keeps.
TEST(WholeRunTest, BothStopsUnderEveryFault) {
  struct Case {
    const char* name;
    std::function<void(Board&)> prepare;
    int exit_code;
  };
  const Case cases[] = {
      {"line length",
       [](Board& board) {
         board.fs.add_file("C:\\BBS\\TWO.DIR",
                           lines({header("\\FMS TOP"), fms_line("EDIT.ZIP", "4", "Editor"),
                                  extended("with macros"), fms_line("TOOLS.ZIP", "5", "Tools"),
                                  fms_line("SHORT.ZIP", "5", "Short").substr(0, 80)}));
       },
       1},
      {"empty scan",
       [](Board& board) {
         for (const std::string& name : board.fs.files()) {
           if (!name.starts_with("C:\\BBS\\")) board.fs.delete_file(name);
         }
       },
       0},
  };
  int points = 0;
  std::map<std::string, int> outcomes;
  for (const Case& c : cases) {
    Board clean_board;
    c.prepare(clean_board);
    const Files start = clean_board.files();
    ASSERT_EQ(clean_board.run_night(1), c.exit_code) << c.name;
    const Files clean = clean_board.files();
    for (FaultyFileSystem::Kind kind :
         {FaultyFileSystem::Kind::kWrites, FaultyFileSystem::Kind::kReads}) {
      for (bool persistent : {false, true}) {
        for (int n = 1;; ++n) {
          Board board;
          c.prepare(board);
          board.faulty.fail_nth(
              n, kind == FaultyFileSystem::Kind::kWrites ? kDiskFull : kGeneralFailure, persistent,
              kind);
          int code = board.run_night(1);
          if (board.faulty.failures() == 0) break;
          ++points;
          ++outcomes[std::string(c.name) + ", exit " + std::to_string(code)];
          std::string where = std::string(c.name) + ", " + board.faulty.first_failure() +
                              (persistent ? " from then on" : " once") + " (operation " +
                              std::to_string(n) + ")";
          const bool config_unread = board.faulty.first_failure() == "open " + std::string(kConfig);
          EXPECT_TRUE(code == c.exit_code || code == 1 || (code == 255 && config_unread))
              << "exit code " << code << ", " << where;
          Files result = board.files();
          const bool run_file = result.count("C:\\BBS\\KOBRIX.RUN") == 1;
          // A listing finished before the stop may differ from the one without
          // a fault where a step passed over the fault (a description file
          // that could not be read): it keeps every description then.
          auto keeps_descriptions = [&](const std::string& name, const std::string& text) {
            std::set<std::string> kept = descriptions(text);
            for (const std::string& old : descriptions(at(start, name))) {
              if (descriptions(at(clean, name)).count(old) == 1 && kept.count(old) == 0) {
                return false;
              }
            }
            return true;
          };
          for (const std::string& name : kBoardFiles) {
            std::string now = at(result, name);
            bool kept = now == at(start, name) || now == at(clean, name) ||
                        (!persistent && name.ends_with(".DIR") && now != "<none>" &&
                         keeps_descriptions(name, now));
            if (!kept && run_file) {
              std::string backup = at(result, backup_of(name));
              kept = backup == at(start, name) || backup == at(clean, name);
            }
            EXPECT_TRUE(kept) << name << " holds " << now.substr(0, 200) << ", " << where
                              << " code " << code;
          }
          expect_uploads_kept(start, result, where);

          board.faulty.fail_nth(0, 0);
          EXPECT_EQ(board.run_night(1), c.exit_code) << "again after " << where;
          Files again = board.files();
          for (const std::string& name : kBoardFiles) {
            if (!name.ends_with(".DIR")) continue;
            EXPECT_TRUE(keeps_descriptions(name, at(again, name)))
                << name << " lost descriptions again after " << where;
          }
          ASSERT_LT(n, 100000);
        }
      }
    }
  }
  std::string summary;
  for (const auto& [outcome, count] : outcomes) {
    summary += "; " + outcome + ": " + std::to_string(count);
  }
  std::printf("%d fault points%s\n", points, summary.c_str());
  EXPECT_GT(points, 100);
}

// A FILESPEC directory that is there but cannot be listed is no empty one:
// the night stops as a host failure naming it, and the board is as before.
TEST(WholeRunTest, DirectoryThatCannotBeListedStopsTheNight) {
  Board board;
  board.load(Board::after_first_night());
  const Files before = board.files();
  board.watch.unreadable = "C:\\UTILS\\";
  EXPECT_EQ(board.run_night(2), 1);
  EXPECT_EQ(board.terminal.errors, "Listing C:\\UTILS\\ failed (access denied)!\n");
  Files result = board.files();
  for (const std::string& name : kBoardFiles) EXPECT_EQ(at(result, name), at(before, name)) << name;
}

// A FILESPEC directory that held files at the last run and has none now (a
// drive that is not mounted): the night stops before it changes anything,
// naming the directory; --allow-empty lets it go empty.
TEST(WholeRunTest, EmptiedAreaStopsTheNightUnlessAllowed) {
  const Files after = after_clean_nights(2);
  Board board;
  board.load(Board::after_first_night());
  board.prepare_night(2);
  for (const std::string& name : board.fs.files()) {
    if (name.starts_with("C:\\FILES\\")) board.fs.delete_file(name);
  }
  const Files before = board.files();
  EXPECT_EQ(board.run_night(2), 1);
  EXPECT_EQ(board.terminal.errors,
            "C:\\FILES\\ held files at the last run and has none now!\n"
            "Is its drive mounted? Nothing was changed.\n"
            "If the area was emptied on purpose, run with --allow-empty C:\\FILES\\\n");
  Files result = board.files();
  for (const auto& [name, contents] : before) {
    if (!name.ends_with(".LOG")) {
      EXPECT_EQ(at(result, name), contents) << name;
    }
  }
  EXPECT_EQ(result.size(), before.size());

  EXPECT_EQ(board.run_night(2, nullptr, {"c:/files"}), 0) << board.terminal.output;
  Files allowed = board.files();
  EXPECT_EQ(at(allowed, "C:\\BBS\\TWO.DIR"), at(after, "C:\\BBS\\TWO.DIR"));
  EXPECT_NE(at(allowed, "C:\\BBS\\ONE.DIR").find("GAME.ZIP      MISSING"), std::string::npos);
}

// No working file of a run is left: sorter and extraction files, the .SRT,
// .EXT and merged-entry files, the FFS work file, scratch directories.
void expect_no_working_files(const Files& files, const std::string& where) {
  for (const auto& [name, contents] : files) {
    bool working = name.ends_with(".SRT") || name.ends_with(".EXT") || name.ends_with(".WRK") ||
                   name.find('$') != std::string::npos || name.starts_with("C:\\KBSCR");
    EXPECT_FALSE(working) << name << " left, " << where;
  }
}

// Esc at every poll of the second night, one night per poll. Wherever it
// lands, the index files read as before the night; the FMS files and the
// listing as before it, except the first FMS file once it was finished
// (then the listing reads as that file's update left it); no working file
// is left; and the night run again gives the board of two clean nights.
TEST(WholeRunTest, EscAtEveryPollOfANight) {
  const Files before = after_clean_nights(1);
  const Files after = after_clean_nights(2);
  int n = 1;
  for (;; ++n) {
    Board board;
    board.load(Board::after_first_night());
    FakeKeyboard keys;
    keys.esc_after_polls = n;
    int code = board.run_night(2, &keys);
    if (code == 0) break;
    std::string where = "Esc at poll " + std::to_string(n);
    ASSERT_EQ(code, 255) << where;
    Files result = board.files();
    for (const std::string& name : kBoardFiles) {
      std::string now = at(result, name);
      bool as_before = now == at(before, name);
      if (name.ends_with("ONE.DIR")) as_before = as_before || now == at(after, name);
      if (name.ends_with("ALL.DIR")) as_before = as_before || now == at(after, backup_of(name));
      EXPECT_TRUE(as_before) << name << ", " << where;
    }
    expect_no_working_files(result, where);
    ASSERT_EQ(board.run_night(2), 0) << where;
    expect_same_files(board_view(board.files()), board_view(after), "repaired after " + where);
    ASSERT_LT(n, 100000);
  }
  EXPECT_GT(n, 50);
}

// Presses Esc at the first poll after the screen has shown `text`.
class EscAfter : public Keyboard {
 public:
  EscAfter(FakeTerminal& terminal, std::string text)
      : terminal_(terminal), text_(std::move(text)) {}
  int read_key() override {
    return terminal_.output.find(text_) != std::string::npos ? kKeyEsc : -1;
  }

 private:
  FakeTerminal& terminal_;
  std::string text_;
};

// Esc at chosen points of the second night: the files the night had taken
// over are put back and their backups removed; a first FMS file already
// finished keeps its new contents and its backup.
TEST(WholeRunTest, EscDuringTheScanTheSortAndTheSecondFmsFile) {
  const Files before = after_clean_nights(1);
  const Files after = after_clean_nights(2);
  const std::string kIndex[] = {"C:\\BBS\\FIDX", "C:\\BBS\\LIDX", "C:\\BBS\\FIDXT"};
  struct Case {
    const char* screen;
    bool first_fms_done;
  } cases[] = {
      {"Processing FileSpec C:\\FILES", false}, {"Sorting C:\\BBS\\FIDX.DEF", false},
      {"Analyzing FILE NOTES.TXT", false},      {"Backing Up C:\\BBS\\TWO.DIR", true},
      {"Analyzing FILE TOOLS.ZIP", true},
  };
  for (const Case& c : cases) {
    Board board;
    board.load(Board::after_first_night());
    EscAfter keys(board.terminal, c.screen);
    ASSERT_EQ(board.run_night(2, &keys), 255) << c.screen << board.terminal.output;
    Files result = board.files();
    for (const std::string& base : kIndex) {
      EXPECT_EQ(at(result, base + ".DEF"), at(before, base + ".DEF")) << base << ", " << c.screen;
      EXPECT_EQ(at(result, base + ".BAK"), "<none>") << base << ", " << c.screen;
    }
    if (c.first_fms_done) {
      EXPECT_EQ(at(result, "C:\\BBS\\ONE.DIR"), at(after, "C:\\BBS\\ONE.DIR")) << c.screen;
      EXPECT_EQ(at(result, "C:\\BBS\\ONE.BAK"), at(before, "C:\\BBS\\ONE.DIR")) << c.screen;
      EXPECT_EQ(at(result, "C:\\BBS\\ALL.DIR"), at(after, "C:\\BBS\\ALL.BAK")) << c.screen;
      EXPECT_EQ(at(result, "C:\\BBS\\TWO.BAK"), "<none>") << c.screen;
    } else {
      EXPECT_EQ(at(result, "C:\\BBS\\ONE.DIR"), at(before, "C:\\BBS\\ONE.DIR")) << c.screen;
      EXPECT_EQ(at(result, "C:\\BBS\\ALL.DIR"), at(before, "C:\\BBS\\ALL.DIR")) << c.screen;
      EXPECT_EQ(at(result, "C:\\BBS\\TWO.BAK"), at(before, "C:\\BBS\\TWO.BAK")) << c.screen;
    }
    EXPECT_EQ(at(result, "C:\\BBS\\TWO.DIR"), at(before, "C:\\BBS\\TWO.DIR")) << c.screen;
    expect_no_working_files(result, c.screen);
    std::vector<std::string> log = crlf_lines(at(result, "C:\\BBS\\KOBRIX.LOG"));
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 3], "! 06-05 22:14:03 aborted from keyboard") << c.screen;
  }
}

}  // namespace
}  // namespace kobrix
