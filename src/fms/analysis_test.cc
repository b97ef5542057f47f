/*
 * Tests of the FMS analysis, run on a fake platform. Small builders make stored ZIP and ARC
 * archives, picture heads and FMS lines of the default widths byte by byte. A Board sets up a Run
 * over the fakes: the backup of the FMS file, the FFS work file that lists the files on disk, and
 * the archiver's behaviour. Each test writes backup lines, calls analyse() and reads back the .SRT
 * and .EXT files, the log, the screen and the error stream. Every TEST_P runs twice, once on a
 * file system that may not be shared between threads and once on one that may, and expects the
 * same result from both.
 */
#include "fms/analysis.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "commands/archive_commands.h"
#include "ffs/ffs_records.h"
#include "fms/fms_file.h"
#include "fms/fms_records.h"
#include "platform/text.h"
#include "testing/test_run.h"

namespace kobrix {
namespace {

using Lines = std::vector<std::string>;

// The FMS file every Board analyses; fms_names() derives the backup, .SRT and .EXT names from it.
constexpr char kFms[] = "C:\\BBS\\DIR1.DIR";
constexpr char kFiles[] = "C:\\FILES\\";

// Two bytes, low byte first: le16(0x1234) gives the bytes 0x34 then 0x12. Bits above 16 are
// dropped.
std::string le16(unsigned v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}
// Four bytes, low first, made as the low half followed by the high half.
std::string le32(uint32_t v) {
  return le16(v & 0xFFFF) + le16(v >> 16);
}

// A ZIP archive of stored members, with its central directory.
std::string stored_zip(const std::vector<std::pair<std::string, std::string>>& members) {
  // `out` collects the local entries and `central` the directory entries, which are appended after
  // all of them.
  std::string out, central;
  for (const auto& [name, data] : members) {
    uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
    // The local entry's offset is taken before it is appended, so the central entry can point back
    // at it.
    uint32_t offset = uint32_t(out.size());
    // The fields the local and central entries share. The data size is written twice because the
    // data is stored as it is, and the name's length lets a reader find where the data starts.
    std::string common = le16(0) + le16(0) + le16(0) + le16(0x21) + le32(crc) +
                         le32(uint32_t(data.size())) + le32(uint32_t(data.size())) +
                         le16(unsigned(name.size())) + le16(0);
    // A local entry: its signature, one 16-bit field, the shared fields, then the name and the raw
    // data.
    out += "PK\x03\x04" + le16(10) + common + name + data;
    // A central entry repeats the shared fields and ends with the offset of its local entry and
    // the name.
    central += "PK\x01\x02" + le16(20) + le16(10) + common + le16(0) + le16(0) + le16(0) + le32(0) +
               le32(offset) + name;
  }
  unsigned n = unsigned(members.size());
  // The end record gives the member count twice, the size of the directory, and where it starts,
  // which is right after the last local entry (out.size()).
  return out + central + "PK\x05\x06" + le16(0) + le16(0) + le16(n) + le16(n) +
         le32(uint32_t(central.size())) + le32(uint32_t(out.size())) + le16(0);
}

// The checksum stored in each ARC member header: a bitwise CRC that starts from 0 and takes each
// byte low bit first.
unsigned crc16(const std::string& data) {
  unsigned crc = 0;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// An ARC archive of stored members (method 2).
std::string stored_arc(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out;
  for (const auto& [name, data] : members) {
    std::string field = name;
    // The name field is always 13 bytes. Shorter names are padded with NULs and longer ones are
    // cut.
    field.resize(13, '\0');
    out += std::string("\x1a\x02") + field + le32(uint32_t(data.size())) + le16(0) + le16(0) +
           le16(crc16(data)) + le32(uint32_t(data.size())) + data;
  }
  // The length 2 is needed: without it the literal would end at its NUL and only one byte would be
  // appended.
  return out + std::string("\x1a\x00", 2);
}

// The head of a picture. Width and height are each two bytes, low first, and the flags byte goes
// in as given: in the tests, 0xF7 is shown as 256 colours and 0x03 as 16.
std::string gif_head(int width, int height, int flags) {
  return "GIF89a" + le16(unsigned(width)) + le16(unsigned(height)) + char(flags) + "\x00\x00;";
}

// FMS lines of the default widths (L = 82, D = 46).
std::string main_line(std::string_view name, std::string_view description) {
  // 13 + 9 + 11 columns put the description at offset 33. The description takes 46 columns, and
  // "999" brings the line to 82.
  return fit(name, 13) + fit("1234", 9) + " 06-15-94  " + fit(description, 46) + "999";
}
std::string ext_line(std::string_view text) {
  return fit(" " + std::string(text), 82);
}
std::string built_line(std::string_view text) {
  // The shape make_extended_line gives at the default widths: the text padded to column 79, then
  // the closing "  .".
  return fit("  " + std::string(text), 79) + "  .";
}
// The description field of a .SRT record: columns 34 to 79 of its main line, trimmed.
std::string description_of(const std::string& srt_record) {
  return trim(srt_record.substr(33, 46));
}

// The file system the analysis runs on: one that may not be used from
// another thread, and one that may; the analysis gives the same on both.
enum class Source { kUnshared, kShared };

std::string source_name(const testing::TestParamInfo<Source>& info) {
  return info.param == Source::kUnshared ? "Unshared" : "Shared";
}

// The fake seen as a file system that may not be shared between threads.
class Unshared : public FileSystemWrapper {
 public:
  using FileSystemWrapper::FileSystemWrapper;
  // Only this answer differs from the wrapped fake. The Board constructor checks it.
  bool shared_between_threads() const override { return false; }
};

// A board on fakes: the backup of C:\BBS\DIR1.DIR, the files found in
// C:\FILES\ (in the FFS work file), and what the analysis leaves.
struct Board {
  TestPlatform p;
  Unshared unshared{p.fs};
  Run run;
  FmsFile file;

  // The Run sees either the wrapper or the fake itself. Files are always added and read through
  // `p.fs`, so both sources hold the same files.
  explicit Board(Source source)
      : run(Platform{source == Source::kUnshared ? static_cast<FileSystem&>(unshared) : p.fs,
                     p.runner, p.clock, p.keyboard, p.terminal}) {
    EXPECT_EQ(run.fs.shared_between_threads(), source == Source::kShared);
    run.configure().FMSFILE = {kFms};
    run.configure().LOGFILE = "C:\\BBS\\KOBRIX.LOG";
    run.configure().LOGLEVEL = 2;
    run.log.set_file(run.settings.LOGFILE);
    run.current_fms = kFms;
    run.ffs.work_file = "C:\\BBS\\FIDX.WRK";
    run.fms = fms_names(run, kFms);
    run.locations = {kFiles};
    file.name = kFms;
    file.has_old = true;
    file.line_length = 82;
    file.description_width = 46;
    // Analysis::run() resets this to 0. The tests that expect .EXT numbering from 1 would fail if
    // the 7 carried over.
    file.ext_records = 7;                  // left from an earlier FMS file
    // An empty work file lists no files, so nothing is analysed unless on_disk() replaces it.
    p.fs.add_file(run.ffs.work_file, "");  // no file found, unless on_disk() says otherwise
  }

  void backup(const Lines& lines) {
    std::string text;
    // The backup is written with CRLF line ends; the analysis reads it back line by line.
    for (const std::string& l : lines) text += l + "\r\n";
    p.fs.add_file(run.fms.backup, text);
  }

  // Files in C:\FILES\, listed in the FFS work file by name.
  void on_disk(std::map<std::string, std::string> files) {
    RecordLayout layout = record_layout(run.settings);
    std::string work;
    for (const auto& [name, contents] : files) {
      p.fs.add_file(std::string(kFiles) + name, contents);
      // Each file gets a name record and a work record in the layout the settings give, with its
      // size as text and a fixed date.
      std::string record = make_name_record(layout, name, 1, DateTime{}, 'F');
      work += make_work_record(layout, record, std::to_string(contents.size()), "06/15/94", 'F');
    }
    p.fs.add_file(run.ffs.work_file, work);
  }

  // The archiver's part: writes `diz` as the member asked for, into the
  // directory the command runs in.
  void extracts(std::string diz) {
    // The fake runner calls this for each command line. The second argument is the member to
    // extract, and it is written into the command's current directory, whatever the archive holds.
    p.runner.action = [this, diz](const CommandLine& command, const CommandOptions& options) {
      if (command.arguments.size() >= 2) {
        p.fs.add_file(options.current_directory + command.arguments[1], diz);
      }
    };
  }

  // The archivers built into the program do the extracting.
  void builtin_archivers() {
    // Built once for the whole test binary and never freed. Each Board only looks up commands in
    // it.
    static const BuiltinRegistry* registry = [] {
      auto* r = new BuiltinRegistry;
      register_archive_commands(*r);
      return r;
    }();
    // Runs the built-in archiver of the same program name on the fake file system, in the
    // command's directory, as an outside program would.
    p.runner.action = [this](const CommandLine& command, const CommandOptions& options) {
      if (const BuiltinCommand* builtin = registry->find(command.program))
        (*builtin)(p.fs, command.arguments, options.current_directory);
    };
  }

  void analyse() { analyse_fms_file(run, file); }

  Lines srt() { return crlf_lines(p.fs.contents(run.fms.srt)); }
  Lines ext() { return crlf_lines(p.fs.contents(run.fms.ext)); }
  Lines log() {
    Lines lines = crlf_lines(p.fs.contents(run.settings.LOGFILE));
    // Keeps the two-character prefix and the text from column 18, dropping the time stamp between
    // them. Shorter lines, such as the empty last one, stay as they are.
    for (std::string& l : lines) l = l.size() > 17 ? l.substr(0, 2) + l.substr(17) : l;
    return lines;  // "P message", without the time stamp
  }
  // True if any file or the scratch directory the analysis makes is still there, which is how the
  // tests see that the scratch directory was cleaned up.
  bool scratch_left() {
    for (const std::string& f : p.fs.files())
      if (f.find("KBSCR") != std::string::npos) return true;
    return p.fs.has_directory("C:\\KBSCR001\\");
  }
};

class AnalysisTest : public testing::TestWithParam<Source> {};

// Runs each TEST_P once per Source. source_name() gives the two runs readable names.
INSTANTIATE_TEST_SUITE_P(Sources, AnalysisTest, testing::Values(Source::kUnshared, Source::kShared),
                         source_name);

TEST_P(AnalysisTest, DateLayoutAttachesTheLinesAboveAMainLineNearestFirst) {
  Board b(GetParam());
  const std::string header = fit("\\FMS", 82);
  const std::string a = main_line("A.ZIP", "Entry A"), bb = main_line("B.ZIP", "Entry B");
  // Date layout: the two lines above A belong to A and are read in reverse. "lost" follows the
  // last main line, so it belongs to no entry.
  b.backup({header, ext_line("second of A"), ext_line("first of A"), a, bb, ext_line("lost")});
  b.analyse();

  EXPECT_EQ(b.file.first_fms_line, header);
  // Three .EXT records: A's head line and its two extended lines. B has none.
  EXPECT_EQ(b.file.ext_records, 3u);
  EXPECT_EQ(b.ext(), (Lines{a + "000001", ext_line("first of A") + "000000",
                            ext_line("second of A") + "000000"}));
  // The .SRT suffix is a 4-digit count and a 6-digit pointer, the pointer being ext_records minus
  // the lines just written. A: 3 - 2 = 1, its head record. B: 3 - 0 = 3.
  EXPECT_EQ(b.srt(), (Lines{a + "0002000001", bb + "0000000003"}));
  EXPECT_EQ(b.log(), (Lines{"+ Analyzing Files", ": 2 Files Analyzed", ": 1 Files Extended"}));
  Lines screen = b.run.console.history();
  ASSERT_GE(screen.size(), 2u);
  // Each entry shows the first 13 characters of its main line in the same place, so the last name
  // shown stays on the line that the totals then complete.
  EXPECT_EQ(screen[screen.size() - 2],
            "Analyzing FILE B.ZIP" + std::string(29, ' ') + " 2 Files Analyzed");
  EXPECT_EQ(screen.back(), std::string(50, ' ') + "1 Files Extended");
}

TEST_P(AnalysisTest, FirstLine) {
  struct Case {
    const char* what;
    std::string format;
    Lines backup;
    Lines srt, ext;
  };
  const std::string a = main_line("A.ZIP", "Entry A"), bb = main_line("B.ZIP", "Entry B");
  const std::string x = ext_line("x");
  // The first line is read outside the main loop: it may be a header, an extended line or a main
  // line, and a main line there is written but never analysed.
  Case cases[] = {
      {"a main line is written with no extended lines",
       "",
       {a, bb},
       {a + "0000000000", bb + "0000000000"},
       {}},
      {"an extended line is pending for the next main line",
       "",
       {x, a},
       {a + "0001000001"},
       {a + "000001", x + "000000"}},
      {"top layout: a first main line keeps the lines below it",
       "\\FMS TOP",
       {a, x, bb},
       {a + "0001000001", bb + "0000000002"},
       {a + "000001", x + "000000"}},
      {"top layout: lines before the first main line belong to no entry",
       "\\FMS TOP",
       {x, a},
       {a + "0000000000"},
       {}},
  };
  for (const Case& c : cases) {
    Board b(GetParam());
    b.run.fms_format = c.format;
    b.backup(c.backup);
    b.analyse();
    EXPECT_EQ(b.srt(), c.srt) << c.what;
    EXPECT_EQ(b.ext(), c.ext) << c.what;
  }
}

TEST_P(AnalysisTest, TopLayoutAttachesTheLinesBelowAMainLineInReadingOrder) {
  Board b(GetParam());
  b.run.fms_format = "\\FMS TOP NOSORT";
  const std::string a = main_line("A.ZIP", "A"), bb = main_line("B.ZIP", "B"),
                    c = main_line("C.ZIP", "C");
  // Top layout: A takes a1 and a2 in reading order, B takes nothing, and C takes c1, so C's head
  // is record 4.
  b.backup({fit("\\FMS TOP NOSORT", 82), a, ext_line("a1"), ext_line("a2"), bb, c, ext_line("c1")});
  b.analyse();
  EXPECT_EQ(b.ext(), (Lines{a + "000001", ext_line("a1") + "000000", ext_line("a2") + "000000",
                            c + "000004", ext_line("c1") + "000000"}));
  // B's pointer is 3 (ext_records 3 - 0 lines), the last .EXT record written before it.
  EXPECT_EQ(b.srt(), (Lines{a + "0002000001", bb + "0000000003", c + "0001000004"}));
}

TEST_P(AnalysisTest, AnEntryKeepsAtMost199ExtendedLines) {
  Board b(GetParam());
  Lines lines;
  // 250 lines above one main line, more than the 199 an entry keeps.
  for (int k = 0; k < 250; ++k) lines.push_back(ext_line("line " + std::to_string(k)));
  const std::string a = main_line("A.ZIP", "A");
  lines.push_back(a);
  b.backup(lines);
  b.analyse();
  Lines ext = b.ext();
  ASSERT_EQ(ext.size(), 200u);
  // The nearest line first; the lines beyond 199 (the topmost) are dropped.
  EXPECT_EQ(ext[1], ext_line("line 249") + "000000");
  EXPECT_EQ(ext[199], ext_line("line 51") + "000000");
  EXPECT_EQ(b.srt(), (Lines{a + "0199000001"}));
}

TEST_P(AnalysisTest, ALineOfTheWrongLengthStopsTheRunAndPutsTheFileBack) {
  Board b(GetParam());
  b.run.configure().FMSALPHA = "C:\\BBS\\ALPHA.DIR";
  b.run.fms = fms_names(b.run, kFms);
  b.p.fs.add_file(b.run.fms.alpha_backup, "listing");
  const std::string a = main_line("A.ZIP", "A");
  // The fifth line is one character short. The first line is read before the counting loop, so the
  // fifth line is counted as number 4.
  Lines lines = {a, a, a, a, a.substr(0, 81), a};
  b.backup(lines);
  b.p.fs.add_file(b.run.ffs.work_file, "");
  b.run.configure().LOGLEVEL = 0;
  // What the backup step notes before the analysis; the FMS file is gone.
  b.run.note_backed_up(kFms, b.run.fms.backup);
  b.run.note_backed_up("C:\\BBS\\ALPHA.DIR", b.run.fms.alpha_backup);
  b.p.fs.delete_file(kFms);
  int code = -1;
  try {
    b.analyse();
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    code = b.run.complete_stop(stop);
  }
  EXPECT_EQ(code, 1);
  const std::string message = "Line #4 not 82 characters long!  Aborting...";
  // At LOGLEVEL 0 only the "!" line and the lines that close the run are logged.
  EXPECT_EQ(b.log(), (Lines{"! " + message, "+ End KOBRIX version 3.0", ""}));
  // The message, then the files put back.
  Lines screen = b.run.console.history();
  ASSERT_GE(screen.size(), 4u);
  EXPECT_EQ(screen[screen.size() - 4], "");
  EXPECT_EQ(screen[screen.size() - 3], message);
  EXPECT_EQ(screen.back(), "Restoring C:\\BBS\\ALPHA.DIR");
  EXPECT_EQ(b.p.terminal.errors, kFms + (": " + message) + "\n");  // cron may drop the screen
  // The FMS file and the listing are back; the backups stay; no working file.
  EXPECT_EQ(b.p.fs.contents(kFms), b.p.fs.contents(b.run.fms.backup));
  EXPECT_EQ(b.p.fs.contents("C:\\BBS\\ALPHA.DIR"), "listing");
  EXPECT_TRUE(b.p.fs.has_file(b.run.fms.alpha_backup));
  for (const std::string& f : {b.run.fms.srt, b.run.fms.ext, b.run.ffs.work_file})
    EXPECT_FALSE(b.p.fs.has_file(f)) << f;
}

// A read of the backup that fails (a bad sector after the first block) is a
// host failure, reported once, on the error stream too, and not a line of the
// wrong length: the line it cut short is never analysed.
TEST_P(AnalysisTest, AReadErrorIsAHostFailureNotALineLengthStop) {
  Board b(GetParam());
  Lines lines;
  // 1000 lines of 82 characters plus CRLF make 84,000 bytes, so a failure after 65,536 bytes falls
  // well inside the file.
  for (int k = 0; k < 1000; ++k) lines.push_back(main_line("F" + std::to_string(k) + ".ZIP", "F"));
  b.backup(lines);
  b.p.fs.fail_reads_of(b.run.fms.backup, kGeneralFailure, 65536);
  b.run.configure().LOGLEVEL = 0;
  int code = -1;
  try {
    b.analyse();
    FAIL() << "no stop";
  } catch (const RunStop& stop) {
    code = b.run.complete_stop(stop);
  }
  EXPECT_EQ(code, 1);
  const std::string message = "Reading " + b.run.fms.backup + " failed (general failure)!";
  EXPECT_EQ(b.log(), (Lines{"! " + message, "+ End KOBRIX version 3.0", ""}));
  // Unlike the line-length stop, this message on the error stream has no FMS file name in front of
  // it.
  EXPECT_EQ(b.p.terminal.errors, message + "\n");
}

TEST_P(AnalysisTest, GifDimensions) {
  struct Case {
    const char* what;
    std::string name, description, picture;
    bool extended_above = false;
    bool keep_extended = false;
    std::string expected;
  };
  // With flags 0xF7 the dimension text is "(640x480x256) ", 14 characters.
  const std::string vga = gif_head(640, 480, 0xF7);
  const std::string long46(46, 'd');
  // For "cut to D", 46 - 14 = 32 characters of the old description are kept after the dimensions.
  // "lower case" finds no file because the work file lists "PIC.GIF".
  Case cases[] = {
      {"dimensions in front", "PIC.GIF", "A picture", vga, false, false, "(640x480x256) A picture"},
      {"cut to D", "PIC.GIF", long46, vga, false, false, "(640x480x256) " + long46.substr(0, 32)},
      {"a description that begins with ( is left", "PIC.GIF", "(320x200x16) Old", vga, false, false,
       "(320x200x16) Old"},
      {"a file shorter than 11 bytes", "PIC.GIF", "Short", vga.substr(0, 10), false, false,
       "Short"},
      {"not a GIF file", "PIC.GIF", "Fake", "PK\x03\x04" + vga.substr(4), false, false, "Fake"},
      {"lower case: not in the work file", "pic.gif", "Lower", vga, false, false, "Lower"},
      {"an entry with extended lines is analysed", "PIC.GIF", "Ext", vga, true, false,
       "(640x480x256) Ext"},
      {"unless KEEPEXTENDED", "PIC.GIF", "Ext", vga, true, true, "Ext"},
  };
  for (const Case& c : cases) {
    Board b(GetParam());
    b.run.configure().GIF = true;
    b.run.configure().KEEPEXTENDED = c.keep_extended;
    b.on_disk({{"PIC.GIF", c.picture}});
    Lines lines = {fit("\\FMS", 82)};
    if (c.extended_above) lines.push_back(ext_line("old line"));
    lines.push_back(main_line(c.name, c.description));
    b.backup(lines);
    b.analyse();
    Lines srt = b.srt();
    ASSERT_EQ(srt.size(), 1u) << c.what;
    EXPECT_EQ(description_of(srt[0]), c.expected) << c.what;
    // Whatever happens to the description, the record keeps the 82-character line plus its
    // 10-digit suffix.
    EXPECT_EQ(srt[0].size(), 82u + 10u) << c.what;
  }
}

TEST_P(AnalysisTest, ArchiveDescription) {
  Board b(GetParam());
  b.run.configure().fileid_set = true;
  b.run.configure().FILEID = "FILE_ID.DIZ";
  b.p.fs.add_file("C:\\FILE_ID.DIZ", "the user's own");
  b.on_disk({{"GAME.ZIP", stored_zip({{"GAME.EXE", "MZ"}, {"FILE_ID.DIZ", "ignored"}})}});
  // The description file the fake archiver writes. Its first line, stripped to "Great Game",
  // becomes the description, and the rest become extended lines.
  b.extracts("\x01 Great Game \r\nA game of the year\r\nfor you\r\n\r\n" + std::string(100, 'w'));
  const std::string game = main_line("GAME.ZIP", "Old description");
  b.backup({fit("\\FMS", 82), game});
  b.analyse();

  // The main line rewritten with the new description. It is also the .EXT head line, record 1.
  std::string new_game = main_line("GAME.ZIP", "Great Game");
  // Short lines are joined (the empty line too); the long line is then cut
  // at W - 1 with a hyphen, its last blank standing before the threshold.
  EXPECT_EQ(
      b.ext(),
      (Lines{new_game + "000001",
             built_line("A game of the year for you  " + std::string(45, 'w') + "-") + "000000",
             built_line(std::string(55, 'w')) + "000000"}));
  // Count 2 and pointer 1: the two built lines follow the head record 1.
  EXPECT_EQ(b.srt(), (Lines{new_game + "0002000001"}));
  ASSERT_EQ(b.p.runner.lines.size(), 1u);
  // One command: the archiver named by ZIPCOMMAND, given the archive's full path and the member
  // name.
  EXPECT_EQ(b.p.runner.lines[0], "PKUNZIP C:\\FILES\\GAME.ZIP  FILE_ID.DIZ > nul");
  // Extracted into a private directory that is gone afterwards; the user's
  // own file of that name is untouched.
  std::string scratch = b.p.runner.options[0].current_directory;
  // The fake runner records the options of each command. A non-empty directory shows that the
  // extraction ran somewhere other than the current directory.
  EXPECT_NE(scratch, "");
  EXPECT_FALSE(b.p.fs.has_directory(scratch));
  EXPECT_EQ(b.p.fs.contents("C:\\FILE_ID.DIZ"), "the user's own");
  EXPECT_EQ(b.log().back(), ": 1 Files Extended");
}

// A misspelt archiver is named once a run, on screen and in the log at every
// level; its archives keep their entries.
TEST_P(AnalysisTest, ArchiverThatCannotBeFoundIsNamedOnce) {
  Board b(GetParam());
  b.run.configure().fileid_set = true;
  b.run.configure().FILEID = "FILE_ID.DIZ";
  b.run.configure().ZIPCOMMAND = "PKUNZlP ";
  b.run.configure().LOGLEVEL = 0;
  b.p.runner.missing = {"PKUNZlP"};
  b.on_disk({{"GAME.ZIP", stored_zip({{"FILE_ID.DIZ", "x"}})}});
  const std::string game = main_line("GAME.ZIP", "Old description");
  b.backup({fit("\\FMS", 82), game});
  // Two analyses on one Run. The second still leaves the entry alone, and its report is already
  // spent for the run.
  for (int time = 0; time < 2; ++time) {
    b.analyse();
    // Count and pointer stay zero: no .EXT record is written, and ext_records starts again from 0.
    EXPECT_EQ(b.srt(), (Lines{game + "0000000000"}));
  }
  const std::string message = "Unable to Find PKUNZlP (ZIPCOMMAND)!";
  // Only one line, because at LOGLEVEL 0 the lines that are not "!" are not logged and the second
  // report is held back.
  EXPECT_EQ(b.log(), (Lines{"! " + message}));
  Lines screen = b.run.console.history();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), message), 1);
}

TEST_P(AnalysisTest, ArchiveDescriptionCases) {
  struct Case {
    const char* what;
    std::string name, archive, diz;
    bool extended_above;
    std::string command;  // the command line run, empty for none
    std::string description;
    Lines ext;           // after the old block
    std::string counts;  // the .SRT record's count and pointer
  };
  // An archive that holds the member, shared by the cases where the listing should find it.
  const std::string zip = stored_zip({{"FILE_ID.DIZ", "x"}});
  Case cases[] = {
      {"no such member",
       "GAME.ZIP",
       stored_zip({{"README.TXT", "x"}}),
       "New",
       false,
       "",
       "Old",
       {},
       "0000000000"},
      {"a member in a directory is another name",
       "GAME.ZIP",
       stored_zip({{"docs/FILE_ID.DIZ", "x"}}),
       "New",
       false,
       "",
       "Old",
       {},
       "0000000000"},
      {"not an archive", "GAME.ZIP", "garbage", "New", false, "", "Old", {}, "0000000000"},
      {"the archiver writes nothing",
       "GAME.ZIP",
       zip,
       "",
       false,
       "PKUNZIP C:\\FILES\\GAME.ZIP  FILE_ID.DIZ > nul",
       "Old",
       {},
       "0000000000"},
      {"one line: a description, no extended lines",
       "GAME.ZIP",
       zip,
       "Only line",
       false,
       "PKUNZIP C:\\FILES\\GAME.ZIP  FILE_ID.DIZ > nul",
       "Only line",
       {"@1"},
       "0000000001"},
      {"an empty first line gives way to the second",
       "GAME.ZIP",
       zip,
       "\r\n  Second\r\nthird",
       false,
       "PKUNZIP C:\\FILES\\GAME.ZIP  FILE_ID.DIZ > nul",
       "Second",
       {"@1", built_line("third")},
       "0001000001"},
      {"old extended lines: a new block replaces them",
       "GAME.ZIP",
       zip,
       "New\r\nnew line",
       true,
       "PKUNZIP C:\\FILES\\GAME.ZIP  FILE_ID.DIZ > nul",
       "New",
       {"@4", built_line("new line")},
       "0001000004"},
      {"no text (a Ctrl-Z first): the entry keeps its description and old lines",
       "GAME.ZIP",
       zip,
       "\x1aNew\r\nnew line",
       true,
       "PKUNZIP C:\\FILES\\GAME.ZIP  FILE_ID.DIZ > nul",
       "Old",
       {},
       "0002000001"},
      {"ARC archives use ARCCOMMAND",
       "GAME.ARC",
       stored_arc({{"FILE_ID.DIZ", "x"}}),
       "Arc",
       false,
       "PKXARC C:\\FILES\\GAME.ARC  FILE_ID.DIZ > nul",
       "Arc",
       {"@1"},
       "0000000001"},
      {"PAK archives use PAKCOMMAND",
       "GAME.PAK",
       stored_arc({{"FILE_ID.DIZ", "x"}}),
       "Pak",
       false,
       "PKUNPAK C:\\FILES\\GAME.PAK  FILE_ID.DIZ > nul",
       "Pak",
       {"@1"},
       "0000000001"},
      {"no extension: no command", "GAME", zip, "New", false, "", "Old", {}, "0000000000"},
      // A name that would redirect the archiver's output is not put on a command line.
      {"a name with >", "A>B.ZIP", zip, "New", false, "", "Old", {}, "0000000000"},
      {"an empty ZIPCOMMAND runs nothing",
       "EMPTY.ZIP",
       zip,
       "New",
       false,
       "",
       "Old",
       {},
       "0000000000"},
      {"another extension: not looked at",
       "GAME.TXT",
       zip,
       "New",
       false,
       "",
       "Old",
       {},
       "0000000000"},
  };
  for (const Case& c : cases) {
    Board b(GetParam());
    b.run.configure().fileid_set = true;
    b.run.configure().FILEID = "FILE_ID.DIZ";
    b.on_disk({{c.name, c.archive}});
    // A command of blanks only parses to no program, so nothing is run.
    if (c.name == "EMPTY.ZIP") b.run.configure().ZIPCOMMAND = " ";
    b.extracts(c.diz);
    // With no action, the fake runner writes nothing: the archiver runs but the member never
    // appears.
    if (c.diz.empty()) b.p.runner.action = nullptr;
    Lines lines;
    // The header goes in front afterwards, so the backup reads header, "old 2", "old 1", main
    // line. The date layout then writes "old 1" first.
    if (c.extended_above) lines = {ext_line("old 2"), ext_line("old 1")};
    lines.insert(lines.begin(), fit("\\FMS", 82));
    lines.push_back(main_line(c.name, "Old"));
    b.backup(lines);
    b.analyse();

    std::string entry = main_line(c.name, c.description);
    Lines expected_ext;
    if (c.extended_above) {
      std::string old = main_line(c.name, "Old");
      expected_ext = {old + "000001", ext_line("old 1") + "000000", ext_line("old 2") + "000000"};
    }
    for (const std::string& l : c.ext) {
      // "@n" stands for the rewritten main line as a head record numbered n. Other entries are
      // extended lines with the zero suffix. For example, "@4" after a three-record old block
      // means the new head is record 4.
      expected_ext.push_back(l[0] == '@' ? entry + zero_padded(std::stoul(l.substr(1)), 6)
                                         : l + "000000");
    }
    EXPECT_EQ(b.ext(), expected_ext) << c.what;
    EXPECT_EQ(b.srt(), (Lines{entry + c.counts})) << c.what;
    EXPECT_EQ(b.p.runner.lines, c.command.empty() ? Lines{} : Lines{c.command}) << c.what;
    EXPECT_FALSE(b.scratch_left()) << c.what;
  }
}

TEST_P(AnalysisTest, ADescriptionFileTooLongToRewrapIsCutToTheWrapWidth) {
  Board b(GetParam());
  b.run.configure().fileid_set = true;
  b.run.configure().FILEID = "FILE_ID.DIZ";
  b.on_disk({{"GAME.ZIP", stored_zip({{"FILE_ID.DIZ", "x"}})}});
  std::string diz = "Desc\r\n";
  // 250 lines of 80 characters: too many to keep, and each too long for one extended line.
  for (int k = 0; k < 250; ++k) diz += std::string(80, 'a') + "\r\n";
  b.extracts(diz);
  b.backup({fit("\\FMS", 82), main_line("GAME.ZIP", "Old")});
  b.analyse();
  Lines ext = b.ext();
  ASSERT_EQ(ext.size(), 1u + kMaxEntryLines);
  // Each 80-character line is cut to 74, and only the first 199 lines are kept.
  EXPECT_EQ(ext[1], built_line(std::string(74, 'a')) + "000000");
  EXPECT_EQ(b.srt(), (Lines{main_line("GAME.ZIP", "Desc") + "0199000001"}));
}

// The built-in archivers read the member in memory; the same archivers run
// as an outside program (in a scratch directory) give the same result.
TEST_P(AnalysisTest, WithTheBuiltInArchivers) {
  for (bool in_memory : {true, false}) {
    Board b(GetParam());
    if (in_memory) {
      // Registered as built-ins, the archivers read the member in memory, so the runner sees no
      // command line.
      register_archive_commands(b.p.builtins);
    } else {
      // Otherwise the same archivers run as commands in a scratch directory.
      b.builtin_archivers();
    }
    b.run.configure().GIF = true;
    b.run.configure().fileid_set = true;
    b.run.configure().FILEID = "FILE_ID.DIZ";
    b.on_disk({{"GAME.ZIP", stored_zip({{"GAME.EXE", "MZ"}, {"file_id.diz", "Lower\r\ncase"}})},
               {"NEW.ZIP", stored_zip({{"NEW.EXE", "MZ"}, {"FILE_ID.DIZ", "Zip tool\r\nfun"}})},
               {"OLD.ARC", stored_arc({{"FILE_ID.DIZ", "Arc tool\r\n> quoted"}})},
               {"PIC.GIF", gif_head(320, 200, 0x03)}});
    b.backup({fit("\\FMS", 82), main_line("GAME.ZIP", "g"), main_line("NEW.ZIP", "n"),
              main_line("OLD.ARC", "o"), main_line("PIC.GIF", "p")});
    b.analyse();
    // The listing compares the member name exactly: "file_id.diz" is not it.
    EXPECT_EQ(b.srt(), (Lines{main_line("GAME.ZIP", "g") + "0000000000",
                              main_line("NEW.ZIP", "Zip tool") + "0001000001",
                              main_line("OLD.ARC", "Arc tool") + "0001000003",
                              main_line("PIC.GIF", "(320x200x16) p") + "0000000004"}))
        << in_memory;
    // NEW.ZIP's head is record 1 and "fun" record 2. OLD.ARC's head is record 3 and "> quoted"
    // record 4. PIC.GIF's pointer is 4 - 0 = 4. GAME.ZIP holds only "file_id.diz", so nothing is
    // extracted from it.
    EXPECT_EQ(
        b.ext(),
        (Lines{main_line("NEW.ZIP", "Zip tool") + "000001", built_line("fun") + "000000",
               main_line("OLD.ARC", "Arc tool") + "000003", built_line("> quoted") + "000000"}))
        << in_memory;
    // Two commands, for NEW.ZIP and OLD.ARC. GAME.ZIP does not hold the member and the picture
    // needs no archiver.
    EXPECT_EQ(b.p.runner.lines.size(), in_memory ? 0u : 2u);
    EXPECT_FALSE(b.scratch_left());
  }
}

// Where no scratch directory can be made (no directory may be written), the
// built-in archivers still give descriptions; an outside archiver extracts
// nothing, and the run says so once.
TEST_P(AnalysisTest, NoScratchDirectory) {
  for (bool in_memory : {true, false}) {
    Board b(GetParam());
    // The fake file system now refuses to make the scratch directory.
    b.p.fs.refuse_scratch_directories();
    if (in_memory) {
      register_archive_commands(b.p.builtins);
    } else {
      b.builtin_archivers();
    }
    b.run.configure().fileid_set = true;
    b.run.configure().FILEID = "FILE_ID.DIZ";
    b.on_disk({{"NEW.ZIP", stored_zip({{"FILE_ID.DIZ", "Zip tool"}})},
               {"OLD.ZIP", stored_zip({{"FILE_ID.DIZ", "Old tool"}})}});
    b.backup({fit("\\FMS", 82), main_line("NEW.ZIP", "n"), main_line("OLD.ZIP", "o")});
    b.analyse();
    const std::string message = "No scratch directory for PKUNZIP!  Its descriptions skipped";
    if (in_memory) {
      // In memory no scratch directory is needed. Each head record is written with no extended
      // lines, so the pointers are 1 and 2 with a count of 0.
      EXPECT_EQ(b.srt(), (Lines{main_line("NEW.ZIP", "Zip tool") + "0000000001",
                                main_line("OLD.ZIP", "Old tool") + "0000000002"}));
      EXPECT_EQ(b.p.terminal.output.find(message), std::string::npos);
    } else {
      EXPECT_EQ(b.srt(), (Lines{main_line("NEW.ZIP", "n") + "0000000000",
                                main_line("OLD.ZIP", "o") + "0000000000"}));
      size_t shown = b.p.terminal.output.find(message);
      ASSERT_NE(shown, std::string::npos);
      // A second search from just after the first find shows the message was shown only once,
      // although two archives were skipped.
      EXPECT_EQ(b.p.terminal.output.find(message, shown + 1), std::string::npos);
      Lines log = b.log();
      EXPECT_EQ(std::count(log.begin(), log.end(), "! " + message), 1);
    }
  }
}

TEST_P(AnalysisTest, EscDuringTheAnalysisLeavesNoScratchDirectory) {
  Board b(GetParam());
  b.run.configure().fileid_set = true;
  b.run.configure().FILEID = "FILE_ID.DIZ";
  b.on_disk({{"GAME.ZIP", stored_zip({{"FILE_ID.DIZ", "x"}})}});
  // The Esc is pressed while the first archive is being extracted. The next poll of the run stops
  // the analysis.
  b.p.runner.action = [&b](const CommandLine& command, const CommandOptions& options) {
    b.p.fs.add_file(options.current_directory + command.arguments[1], "Desc");
    b.p.keyboard.press(kKeyEsc);
  };
  const std::string game = main_line("GAME.ZIP", "Old");
  // There is no header, so the first entry is never analysed and only the second reaches the
  // archiver.
  b.backup({game, game, game});
  EXPECT_THROW(b.analyse(), RunStop);
  // The analysis stops at the Esc, after the one archive in hand.
  EXPECT_EQ(b.p.runner.lines.size(), 1u);
  EXPECT_FALSE(b.scratch_left());
}

// Any bytes in the FMS file, the description files and the pictures, and odd
// widths: the working files keep their fixed record lengths.
TEST_P(AnalysisTest, RecordsKeepTheirLengthWhateverTheInput) {
  // A fixed seed, so each round repeats exactly from run to run.
  std::mt19937 random(1994);
  auto bytes = [&](size_t n, std::string_view alphabet) {
    std::string out;
    for (size_t k = 0; k < n; ++k) out += alphabet[random() % alphabet.size()];
    return out;
  };
  const std::string any = [] {
    std::string all;
    for (int c = 0; c < 256; ++c) all += char(c);
    return all;
  }();
  const int lengths[] = {1, 20, 33, 34, 40, 82, 130};
  for (int round = 0; round < 150; ++round) {
    Board b(GetParam());
    b.run.configure().GIF = random() % 2;
    b.run.configure().fileid_set = true;
    b.run.configure().FILEID = "FILE_ID.DIZ";
    b.run.configure().KEEPEXTENDED = random() % 4 == 0;
    b.run.fms_format = random() % 3 == 0 ? "\\FMS TOP" : "";
    // FMSEXTRA takes -1, 2 or 5 and FMSCATLEN 0 to 3, giving field widths the other tests never
    // use.
    b.run.configure().FMSEXTRA = int(random() % 3) * 3 - 1;
    b.run.configure().FMSCATLEN = int(random() % 4);
    int length = lengths[random() % std::size(lengths)];
    b.file.line_length = length;
    b.builtin_archivers();
    std::map<std::string, std::string> disk;
    Lines lines;
    for (int k = 0; k < 12; ++k) {
      std::string name = "F" + std::to_string(k) +
                         (k % 3 == 0   ? ".GIF"
                          : k % 3 == 1 ? ".ZIP"
                                       : ".ARC");
      std::string diz = bytes(random() % 3000, random() % 2 ? any : " >ab\r\n");
      disk[name] = k % 3 == 0   ? bytes(random() % 16, any)
                   : k % 3 == 1 ? stored_zip({{"FILE_ID.DIZ", diz}})
                                : stored_arc({{"FILE_ID.DIZ", diz}});
      // About a third of the lines are " x" padded to the line length, which makes them extended
      // lines. The rest are file names followed by random characters.
      std::string line = random() % 3 ? fit(name, 13) + bytes(size_t(length), "( ab") : " x";
      lines.push_back(fit(line, size_t(length)));
    }
    b.on_disk(disk);
    b.backup(lines);
    b.analyse();
    std::string srt = b.p.fs.contents(b.run.fms.srt);
    std::string ext = b.p.fs.contents(b.run.fms.ext);
    // Both files must hold whole records only, whatever was rewritten or cut.
    ASSERT_EQ(srt.size() % srt_record_length(size_t(length)), 0u) << "round " << round;
    ASSERT_EQ(ext.size() % ext_record_length(size_t(length)), 0u) << "round " << round;
    for (const std::string& r : crlf_lines(ext)) ASSERT_EQ(r.size(), size_t(length) + 6);
    ASSERT_FALSE(b.scratch_left());
  }
}

TEST(AnalysisHelpersTest, LinesAndPaths) {
  FmsWidths widths{40, 5, 3};
  // 33 + 40 = 73 columns, then dotted(5) and dotted(3), for 81 in all.
  EXPECT_EQ(make_extended_line("text", widths, 70, 81),
            "  text" + std::string(67, ' ') + "    ." + "  .");
  // The text is cut to the wrap width of 70. Two leading blanks and 70 characters leave one blank
  // before column 73.
  EXPECT_EQ(make_extended_line(std::string(80, 'x'), widths, 70, 81).substr(2, 71),
            std::string(70, 'x') + " ");

  FakeFileSystem fs;
  fs.add_directory("C:\\BBS\\SUB");
  // The current directory on drive C, which relative paths on C resolve against.
  fs.set_current('C', "BBS\\SUB");
  struct {
    const char* in;
    const char* out;
  } paths[] = {
      {"C:\\FILES\\A.ZIP", "C:\\FILES\\A.ZIP"},
      {"\\FILES\\A.ZIP", "C:\\FILES\\A.ZIP"},
      {"A.ZIP", "C:\\BBS\\SUB\\A.ZIP"},
      {"C:A.ZIP", "C:\\BBS\\SUB\\A.ZIP"},
      {"D:A.ZIP", "D:\\A.ZIP"},
      {"D:/X/A.ZIP", "D:/X/A.ZIP"},
  };
  // Paths without a drive take C and its current directory, D resolves from its root, and forward
  // slashes are left as they are.
  for (const auto& p : paths) EXPECT_EQ(absolute_dos_path(fs, p.in), p.out) << p.in;
}

}  // namespace
}  // namespace kobrix
