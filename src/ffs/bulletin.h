// The offline bulletin: the files that the date check will soon move (or has
// just moved) offline, announced in four display kinds that the board shows
// to its callers: plain text, box drawing, ANSI colour, and RIPscrip graphics
// followed by the ANSI text. Every line ends in CR LF; box characters are
// code page 437 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kobrix {

class Run;

inline constexpr size_t kMaxBulletinEntries = 60;

struct BulletinEntry {
  std::string name;       // the 12-character name field of the name record
  std::string days_left;  // " 5", "-12"
};

// The four kinds, in the order they are written.
enum BulletinKind { kBulletinPlain, kBulletinBox, kBulletinAnsi, kBulletinRip };
inline constexpr size_t kBulletinKinds = 4;

// The four file names from the bulletin name: directory part (normalised) +
// base name cut to 7 characters + "" / "G" / "C" / "R" + extension, so
// C:\BBS\BULLET5.TXT gives C:\BBS\BULLET5.TXT, C:\BBS\BULLET5G.TXT, ...
std::array<std::string, kBulletinKinds> bulletin_file_names(std::string_view bulletin_name);

// The contents of one kind for 1 to 60 entries, three to a row.
std::string bulletin_text(BulletinKind kind, const std::vector<BulletinEntry>& entries);

// Writes the four files named after run.settings.bulletin_name, showing each
// name in turn at one screen column. Each file is written under a temporary
// name and renamed into place when complete; a file that cannot be written is
// reported on the screen and in the log ("!") and the run goes on.
void write_bulletin(Run& run, const std::vector<BulletinEntry>& entries);

}  // namespace kobrix
