// Writes the seed corpora of the fuzz targets: make_fuzz_seeds SOURCE_DIR
// OUT_DIR writes OUT_DIR/<target>/<seed> for every target, from the test
// encoders, the demo board and a few hand-made inputs. The corpora in
// fuzz/corpus/ are its output.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/text.h"
#include "testing/archive_encoders.h"

namespace fs = std::filesystem;
using namespace kobrix;

namespace {

// The root every seed is written under; main sets it from the second argument before any seed
// function runs.
fs::path out_dir;

// Creates OUT_DIR/target when it is missing and writes in binary mode, so CR, LF, Ctrl-Z and NUL
// bytes arrive as given; a repeated target and name replaces the earlier seed.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
  fs::create_directories(out_dir / target);
  std::ofstream(out_dir / target / name, std::ios::binary) << bytes;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The low 16 bits of v as two bytes, low byte first: 640 (0x280) gives 0x80 then 0x02.
std::string le16(unsigned v) {
  return {char(v & 0xFF), char(v >> 8 & 0xFF)};
}

// CRLF lines of several shapes: a title, a line starting with '>', an indented line, and a
// 90-character run of 'w' with no blank in it.
const std::string kDiz =
    "Great Game v1.0\r\nA game of the year\r\nfor you and me\r\n> quoted text that is long enough "
    "to be wrapped at the width\r\n  indented\r\n" +
    std::string(90, 'w') + "\r\n";

// The GIF89a signature, then the width and height through le16 and one flags byte, which are the
// fields the gif seeds vary.
std::string gif_head(int width, int height, int flags) {
  return "GIF89a" + le16(unsigned(width)) + le16(unsigned(height)) + char(flags) + "\x00\x00;";
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// FMS lines of the default widths (L = 82).
std::string main_line(std::string_view name, std::string_view description) {
  // The fields 13 + 9 + 11 (the date with its blanks) + 46 + 3 add up to the 82 characters of L.
  return fit(name, 13) + fit("1234", 9) + " 06-15-94  " + fit(description, 46) + "999";
}
std::string ext_line(std::string_view text) {
  return fit(" " + std::string(text), 82);
}

// Method 1 shrinks, 2 to 5 reduce with factor method - 1 (2 gives 1, 5 gives 4), 8 deflates, and
// any other method stores the data; a stored README.TXT always comes first.
std::string zip_of(int method, const std::string& name, const std::string& data) {
  std::string packed = data;
  if (method == 1) packed = test::zip_shrink(data);
  if (method >= 2 && method <= 5) packed = test::zip_reduce(data, method - 1);
  if (method == 8) packed = test::zip_deflate(data);
  return test::zip_archive({{"README.TXT", 0, "read me", "read me"}, {name, method, packed, data}});
}

// Method 3 packs runs, 4 squeezes, 5 to 7 go to the old cruncher with their number, 8 crunches, 9
// squashes, and 1 and 2 keep the data unchanged; the README member uses method 2.
std::string arc_of(int method, const std::string& name, const std::string& data) {
  std::string packed = data;
  if (method == 3) packed = test::arc_pack_runs(data);
  if (method == 4) packed = test::arc_squeeze(data);
  if (method >= 5 && method <= 7) packed = test::arc_crunch_old(data, method);
  if (method == 8) packed = test::arc_crunch(data);
  if (method == 9) packed = test::arc_squash(data);
  return test::arc_member("README", 2, "read me", "read me") +
         test::arc_member(name, method, packed, data) + test::arc_end();
}

void config_seeds(const fs::path& source) {
  seed("config", "demo", read_file(source / "examples/kobrix.cfg"));
  int n = 0;
  // Every file named exactly KOBRIX.CFG below the end-to-end cases becomes e2e1, e2e2 and so on,
  // numbered in the order the directory walk yields them.
  for (const auto& entry : fs::recursive_directory_iterator(source / "tests/e2e/cases")) {
    if (entry.path().filename() == "KOBRIX.CFG") {
      seed("config", "e2e" + std::to_string(++n), read_file(entry.path()));
    }
  }
  seed("config", "lists",
       "FILESPEC C:\\FILES\\*.* /S C:\\OFFLINE\\ 30\r\nFILESPEC D:\\CD\\*.ZIP\r\n"
       "CDROMDRIVE D\r\nFILEDIR C:\\BBS\\LIST.TXT\r\nDIRECTORYEXCLUDE C:\\FILES\\SUB\\DEEP\r\n"
       "FILENAMEEXCLUDE A.ZIP\r\nNEVERDELETE C:\\FILES\\A.ZIP\r\nFMSFILE C:\\BBS\\ONE.DIR\r\n"
       "FMSFILE C:\\BBS\\TWO.DIR\r\nCATEGORYCHANGE 001 002\r\nWORKDIR C:\\BBS\r\n"
       "BULLETINFILE C:\\BBS\\NEW.BLT 7\r\nFMSDUPEPATH\r\nWRITEMODE KEEP\r\nMAKERFM\r\n");
  seed("config", "numbers",
       "LOGLEVEL 3.5\nFMSDESCLEN 99999\nFMSEXTRA -5\nFMSCATLEN 2.5\nMAXEXTENDEDLINES 250\n"
       "UNKNOWNDESC a very long unknown description text that passes the width\n"
       "USEXMS\nUSEEMS\nNOSWAP\nDATESEPARATOR /\nFMSDATE 06-15-94\x1a");
}

void file_list_seeds() {
  seed("file_list", "listing",
       "DIRECTORY OF\nORPHAN.ZIP\r\n Directory of D:\\CD\\*.*\r\n\r\n"
       "README   TXT     1234 01-03-95\r\n  12 file(s)\r\nd:\\other\\long_name.zip 5\r\n"
       "NEXT.ZIP\r\nDirectory of M! MEMO\r\nX.ZIP\r\n");
  seed("file_list", "short_form",
       "DIRECTORY OF\n Directory of C:\\FILES\r\nA.ZIP\r\nC:\\X\\B.ZIP\r\n.hidden\r\n"
       "C:\\LONG\\PATH\\TO\\FILE.ZIP    12\r\n");
  seed("file_list", "no_dirstring", "\nA.ZIP\r\nB.ARC\r\n");
}

void fms_seeds() {
  const std::string header = fit("\\FMS", 82);
  std::string fms =
      crlf({header, ext_line("second of A"), ext_line("first of A"),
            main_line("GAME.ZIP", "Old description"), main_line("GAME.ARC", "Arc description"),
            main_line("PIC.GIF", "A picture"), main_line("GAME.PAK", "Pak"),
            main_line("GONE.ZIP", "Not on disk")});
  const std::string zip = zip_of(8, "FILE_ID.DIZ", kDiz);
  const std::string arc = arc_of(4, "FILE_ID.DIZ", kDiz);
  const std::string pak = arc_of(9, "FILE_ID.DIZ", kDiz);
  const std::string gif = gif_head(640, 480, 0xF7);
  // flags: GIF, FILEID; FMSDESCLEN 46.
  seed("fms_analysis", "date_layout",
       std::string("\x03\x10", 2) + fuzz::join_parts({fms, zip, arc, pak, gif}));
  std::string top = crlf({fit("\\FMS TOP", 82), main_line("GAME.ZIP", "Old"), ext_line("below"),
                          main_line("PIC.GIF", "(320x200x16) Old")});
  seed("fms_analysis", "top_layout_alpha",
       std::string("\x27\x0c", 2) + fuzz::join_parts({top, zip, arc, pak, gif}));
  // The ZIP part here is the bare description text rather than an archive.
  seed("fms_analysis", "archiver_writes_diz",
       std::string("\x12\x10", 2) + fuzz::join_parts({fms, kDiz, arc, pak, gif}));
  seed("fms_analysis", "keep_extended",
       std::string("\x0b\x10", 2) + fuzz::join_parts({fms, zip_of(1, "FILE_ID.DIZ", kDiz),
                                                      arc_of(8, "FILE_ID.DIZ", kDiz), pak, gif}));
  // The second main line loses its first character, so it holds 81 characters where the other
  // records hold 82.
  std::string wrong =
      crlf({header, main_line("GAME.ZIP", "x"), main_line("GAME.ARC", "y").substr(1)});
  seed("fms_analysis", "wrong_length",
       std::string("\x02\x10", 2) + fuzz::join_parts({wrong, zip, arc, pak, gif}));
}

void description_seeds() {
  // The first byte is a small number taken as a char (84, 13 and 48 in these seeds); the text
  // follows it.
  seed("description", "plain", std::string(1, char(46 + 30 + 8)) + kDiz);
  seed("description", "narrow", std::string(1, char(8 + 5)) + kDiz);
  // Mixes quote levels, a line made only of '>', control bytes, DEL, a byte above 127, blank lines
  // and a last line with no LF.
  seed("description", "quotes",
       std::string(1, char(40 + 8)) +
           "Title\n>> a quoted line that goes on and on past the width of the list\n"
           "  >> another quote level that is long enough to be cut somewhere\n"
           ">>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>\n"
           "\x01\x02 control \x7f bytes \xe9\n\n\nlast");
}

void gif_seeds() {
  seed("gif", "vga", gif_head(640, 480, 0xF7));
  seed("gif", "gif87", "GIF87a" + le16(320) + le16(200) + char(0x83) + std::string("\0\0", 2));
  seed("gif", "negative", gif_head(0xFFFF, 0x8000, 0x00));
  seed("gif", "short", "GIF89a\x01");
}

void archive_seeds() {
  for (int method : {0, 1, 2, 3, 4, 5, 8}) {
    std::string zip = zip_of(method, "FILE_ID.DIZ", kDiz);
    // Byte 0 asks the ZIP target for kNames[0 % 4], "FILE_ID.DIZ"; the loop covers every method
    // zip_of encodes.
    seed("zip_extract", "method" + std::to_string(method), std::string(1, '\0') + zip);
  }
  std::string no_directory =
      test::zip_archive({{"FILE_ID.DIZ", 8, test::zip_deflate(kDiz), kDiz}}, false);
  seed("zip_extract", "no_directory", std::string(1, '\0') + no_directory);
  seed("zip_extract", "in_directory",
       std::string(1, '\3') + test::zip_archive({{"DOCS/FILE_ID.DIZ", 0, kDiz, kDiz}}));
  for (int method = 1; method <= 9; ++method) {
    seed("arc_extract", "method" + std::to_string(method),
         std::string(1, '\0') + arc_of(method, "FILE_ID.DIZ", kDiz));
  }
  std::string big = test::sample_text(5000, 7);
  seed("arc_extract", "crunched_large", std::string(1, '\0') + arc_of(8, "FILE_ID.DIZ", big));
  seed("zip_extract", "shrunk_large", std::string(1, '\0') + zip_of(1, "FILE_ID.DIZ", big));

  seed("archive_listing", "zip", std::string(1, '\1') + zip_of(8, "FILE_ID.DIZ", kDiz));
  seed("archive_listing", "zip_pattern", std::string(1, '\3') + zip_of(0, "FILE_ID.DIZ", kDiz));
  seed("archive_listing", "arc", std::string(1, '\0') + arc_of(4, "FILE_ID.DIZ", kDiz));
  seed("archive_listing", "arc_pattern", std::string(1, '\4') + arc_of(2, "NOTES.DIZ", kDiz));
}

void qsort_seeds() {
  // Fixed-width rows: A.ZIP appears twice and two rows share 01/03/95, so keys tie and the dates
  // cross a year end.
  std::string dates =
      "A.ZIP          1100      12/31/94001\r\nB.ZIP          1200      01/03/95001\r\n"
      "C.ZIP          1300      01/03/95001\r\nA.ZIP          1400      06/15/93001\r\n";
  // The qsort target takes the first line as options and the rest as the file; "whole_line" has no
  // options and a last row without CRLF, and "descending_keys" joins two options without a blank
  // and ends in Ctrl-Z.
  seed("qsort", "default_date_sort", "/30:2 /24:5 /-1\n" + dates);
  seed("qsort", "whole_line", "\n" + dates + "LAST WITHOUT END");
  seed("qsort", "descending_keys", "/-3:4/10\n" + dates + "\x1a");
  seed("qsort", "bad_option", "/0:3\n" + dates);
}

}  // namespace

int main(int argc, char** argv) {
  // Exactly SOURCE_DIR and OUT_DIR are required; anything else prints the usage and exits with 2.
  if (argc != 3) {
    std::cerr << "usage: make_fuzz_seeds SOURCE_DIR OUT_DIR\n";
    return 2;
  }
  out_dir = argv[2];
  config_seeds(argv[1]);
  file_list_seeds();
  fms_seeds();
  description_seeds();
  gif_seeds();
  archive_seeds();
  qsort_seeds();
  return 0;
}
