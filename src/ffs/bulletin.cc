/*
 * Builds the text of each bulletin kind from up to three entries per row, line by line through
 * add_line() and add_rows(), with every line ending in CR LF. The frame helpers and the cell
 * layout share one column geometry, so the plain, box and ANSI rows line up. The RIP text is its
 * graphics lines followed by the same ANSI body that the ANSI kind puts after an empty line.
 * bulletin_file_names() derives the four file names that these texts are written to.
 */
#include "ffs/bulletin.h"

#include "platform/text.h"

namespace kobrix {
namespace {

constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kTitle =
    "The following files will be moved OFFLINE in the number of days specified!";
constexpr std::string_view kPageBreak = "{PB";

// Code page 437 box characters.
constexpr char kHeavy = '\xCD';     // double horizontal
constexpr char kLight = '\xC4';     // single horizontal
constexpr char kHeavyBar = '\xBA';  // double vertical
constexpr char kLightBar = '\xB3';  // single vertical
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kTeeLeft = '\xC7';   // double vertical, single right
constexpr char kTeeRight = '\xB6';  // double vertical, single left
constexpr char kTeeDown = '\xC2';   // single horizontal, single down
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kTeeUp = '\xCF';  // double horizontal, single up

// ANSI colours.
constexpr std::string_view kFrame = "\x1b[1;34;40m";  // bright blue on black
constexpr std::string_view kReset = "\x1b[0;37;40m";
constexpr std::string_view kTitleColour = "\x1b[1;32;40m";
constexpr std::string_view kOfflineColour = "\x1b[1;36;44m";
constexpr std::string_view kNameColour = "\x1b[1;33;40m";
constexpr std::string_view kDaysColour = "\x1b[1;35;40m";

// The graphics set-up of the RIPscrip kind, sent before its ANSI text.
constexpr std::string_view kRipStart = "{SO{NS";
constexpr std::string_view kRipEnd = "{SN{CS";
constexpr std::string_view kRipLines[] = {
    "!|1K|*|w0010271610|W00|=00000001|S0107|B0000HR19|c00|L0000001A|L0000HP00|c0F",
    "!|L0019HP19|LHQ00HQ19|R0705HI14|c08|LHG040504|L05050513|L0813HH13|LHG06HG12",
    "!|Y01000200|@0C0A{BN|c0B|@0B09{BN|w0007270V10|1C0000HR1B0|w0007271010|B008FHR9P",
    "!|c0F|R008FHR9P|c00|L008F009P|L008FHP8F|c0F|R078LHK9J|c08|L058K059H|L058KHI8K",
    "!|L089IHI9I|LHI8MHI9H|1I0G8S00110IC1.ICN|1I508S00110BLANKBUT.ICN|1P788S000",
    "!|1P9G8S000|1PBO8S000|1PDW8S000|c0B|Y00000100|@188WENTER|@568YY|@7E8YN|@9M8YA",
    "!|@BU8YC|@E28YJ|1M000G8S3A961000000^M|1M01508S5K981000000Y^M",
    "!|1M02788S7S981000000N^M|1M039G8SA0981000000A^M|1M04BO8SC8981000000C^M",
    "!|1M05DW8SEG981000000J^M|#|#|#",
};

// A cell is 17 + 6 = 23 visible bytes; with its two leading spaces it fills one 25-byte column. So
// a box line is 1 + 3 × 25 + 2 joints + 1 = 79 bytes, and the plain line is 3 × (3 + 23) = 78
// bytes, matching its 78 dashes.
constexpr size_t kNameWidth = 17;
constexpr size_t kDaysWidth = 6;
constexpr size_t kPerRow = 3;
constexpr size_t kColumnWidth = 25;

// A frame line: `left`, then three runs of 25 `fill` joined by `joint`, then `right`.
std::string frame(char left, char fill, char joint, char right) {
  std::string line(1, left);
  for (size_t i = 0; i < kPerRow; ++i) {
    if (i > 0) line += joint;
    line.append(kColumnWidth, fill);
  }
  return line + right;
}

std::string top_line() {
  return frame(kTopLeft, kHeavy, kHeavy, kTopRight);
}
std::string divider_line() {
  return frame(kTeeLeft, kLight, kTeeDown, kTeeRight);
}
std::string bottom_line() {
  return frame(kBottomLeft, kHeavy, kTeeUp, kBottomRight);
}

// Entry k (0-based) as a cell; `between` goes between its name and days parts.
// Entries past the end of the list give blank parts.
std::string cell(const std::vector<BulletinEntry>& entries, size_t k, std::string_view between) {
  std::string name, days;
  if (k < entries.size()) {
    name = entries[k].name;
    days = entries[k].days_left;
  }
  // Each part goes through fit() to its fixed width, so a blank cell keeps the row's columns. In
  // the ANSI body, `between` is the days colour escape, which switches colour without taking a
  // screen column.
  return fit(name, kNameWidth) + std::string(between) + fit(days, kDaysWidth);
}

// One line per row; `row(first)` gives the row whose first entry is `first`.
template <typename RowFormat>
void add_rows(std::string& out, const std::vector<BulletinEntry>& entries, RowFormat row) {
  // Entries 0–2 make the first row, 3–5 the second, and so on; 4 entries give two rows, the second
  // holding entry 3 and two blank cells. An empty list gives no rows.
  for (size_t first = 0; first < entries.size(); first += kPerRow) {
    out += row(first);
    out += kEol;
  }
}

void add_line(std::string& out, std::string_view line) {
  out += line;
  out += kEol;
}

std::string plain_text(const std::vector<BulletinEntry>& entries) {
  const std::string dashes(78, '-');
  std::string out;
  add_line(out, "");
  add_line(out, dashes);
  // The two leading spaces indent the 74-byte title inside the 78-dash rule.
  add_line(out, "  " + std::string(kTitle));
  add_line(out, dashes);
  add_rows(out, entries, [&](size_t k) {
    std::string row;
    for (size_t i = 0; i < kPerRow; ++i) row += "   " + cell(entries, k + i, "");
    return row;
  });
  add_line(out, dashes);
  add_line(out, kPageBreak);
  add_line(out, "");
  return out;
}

std::string box_text(const std::vector<BulletinEntry>& entries) {
  std::string out;
  add_line(out, "");
  add_line(out, top_line());
  // The bar, a space, the 74-byte title, two spaces and a bar make 79 bytes, the width of the
  // frame lines.
  add_line(out, kHeavyBar + (" " + std::string(kTitle)) + "  " + kHeavyBar);
  add_line(out, divider_line());
  add_rows(out, entries, [&](size_t k) {
    std::string row(1, kHeavyBar);
    for (size_t i = 0; i < kPerRow; ++i) {
      // The single bar goes only between columns; the outer edges are the double bars added around
      // the row.
      if (i > 0) row += kLightBar;
      row += "  " + cell(entries, k + i, "");
    }
    return row + kHeavyBar;
  });
  add_line(out, bottom_line());
  add_line(out, kPageBreak);
  add_line(out, "");
  return out;
}

// The ANSI block without its leading empty line.
std::string ansi_body(const std::vector<BulletinEntry>& entries) {
  auto framed = [](const std::string& line) {
    return std::string(kFrame) + line + std::string(kReset);
  };
  std::string out;
  add_line(out, framed(top_line()));
  // The title is split around "OFFLINE" so that word alone gets its own colour; the visible text
  // matches the box title byte for byte.
  std::string title = std::string(kFrame) + kHeavyBar + " " + std::string(kTitleColour) +
                      "The following files will be moved " + std::string(kOfflineColour) +
                      "OFFLINE" + std::string(kTitleColour) +
                      " in the number of days specified!  " + std::string(kFrame) + kHeavyBar +
                      std::string(kReset);
  add_line(out, title);
  add_line(out, framed(divider_line()));
  // This has the same geometry as the box rows, with a colour escape before each bar, name and
  // days part. The bars are re-coloured with kFrame after each cell's days colour.
  add_rows(out, entries, [&](size_t k) {
    std::string row = std::string(kFrame) + kHeavyBar;
    for (size_t i = 0; i < kPerRow; ++i) {
      if (i > 0) row += std::string(kFrame) + kLightBar;
      row += "  ";
      row += kNameColour;
      row += cell(entries, k + i, kDaysColour);
    }
    return row + std::string(kFrame) + kHeavyBar;
  });
  add_line(out, framed(bottom_line()));
  add_line(out, kPageBreak);
  add_line(out, "");
  return out;
}

// Start marker, form feed, the fixed graphics lines, end marker and an empty line come first. The
// ANSI body then follows without the empty line that the ANSI kind puts before it.
std::string rip_text(const std::vector<BulletinEntry>& entries) {
  std::string out;
  add_line(out, kRipStart);
  add_line(out, "\f");
  for (std::string_view line : kRipLines) add_line(out, line);
  add_line(out, kRipEnd);
  add_line(out, "");
  return out + ansi_body(entries);
}

}  // namespace

std::array<std::string, kBulletinKinds> bulletin_file_names(std::string_view bulletin_name) {
  PathParts parts = split_path_copy(bulletin_name, true);
  // The base is cut to 7 characters so that with the added letter it is at most 8. For example,
  // OFFLINEB.BUL becomes OFFLINE.BUL, OFFLINEG.BUL, OFFLINEC.BUL and OFFLINER.BUL.
  std::string stem = parts.directory + parts.base.substr(0, 7);
  return {stem + parts.extension, stem + "G" + parts.extension, stem + "C" + parts.extension,
          stem + "R" + parts.extension};
}

std::string bulletin_text(BulletinKind kind, const std::vector<BulletinEntry>& entries) {
  switch (kind) {
    case kBulletinPlain:
      return plain_text(entries);
    case kBulletinBox:
      return box_text(entries);
    case kBulletinAnsi:
      // The ANSI file is the shared body behind one empty line.
      return std::string(kEol) + ansi_body(entries);
    case kBulletinRip:
      return rip_text(entries);
  }
  // Reached only for a value outside the four enumerators, which yields an empty text.
  return {};
}

}  // namespace kobrix
