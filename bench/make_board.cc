// Generates a synthetic board for the benchmarks: N files over up to 1,000
// directories in 20 file areas, with FMS listings, duplicates, small ZIP
// archives holding FILE_ID.DIZ, and GIF headers. Deterministic from a seed.
//
//   make_board --files N [--seed S] [--areas A] [--real] OUTDIR
//
// The default board has at most 3,000 archives. With --real it is a board as
// sysops have them, mostly archives: half of the files are ZIPs (deflated,
// FILE_ID.DIZ in four of five), a tenth ARCs with a stored FILE_ID.DIZ, a
// twentieth GIFs.
//
// OUTDIR becomes drive C: OUTDIR/FILES/AREAnn/Dnnnn/ hold the files,
// OUTDIR/BBS/ holds KOBRIX.CFG and the listings AREAnn.DIR.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Settings parsed by main. By the time Generator sees them, files is at least 1 and areas lies in
// 1..99, which the clamp in make_dirs relies on.
struct Options {
  long files = 20000;
  unsigned seed = 1;
  int areas = 20;
  bool real = false;
  std::string out;
};

// One generated file. Its size sets the on-disk length only for kPlain files, but the listing line
// always shows this size. Its date is both the listing date and the file's modification time.
struct BoardFile {
  std::string name;  // 8.3, upper case
  int dir = 0;       // index into dirs
  uint32_t size = 0;
  int year = 1995, month = 1, day = 1;
  int kind = 0;  // a Kind
};

// Only kZipWithDiz and kArcWithDiz produce an archive holding FILE_ID.DIZ. In the default mode
// only kPlain, kZipWithDiz and kGif are assigned.
enum Kind { kPlain, kZipWithDiz, kGif, kZipWithoutDiz, kArcWithDiz };

const char* kPlainExtensions[] = {"TXT", "EXE", "LZH", "DOC", "COM", "ARJ"};

constexpr int kLineLength = 82;  // 13 + 9 + 11 + 46 + 3
constexpr int kDescWidth = 46;

const char* kExtensions[] = {"ZIP", "ARC", "TXT", "EXE", "LZH", "DOC", "COM", "ARJ", "PAK", "GIF"};
const char* kWords[] = {"utility", "game",    "shareware", "graphics", "editor",  "terminal",
                        "program", "version", "for",       "DOS",      "the",     "with",
                        "fast",    "new",     "update",    "doors",    "BBS",     "fixes",
                        "archive", "viewer",  "disk",      "tools",    "network", "support"};

// perror appends the text for the errno left by the failed call, so this is called right after
// that call.
[[noreturn]] void die(const std::string& what) {
  std::perror(what.c_str());
  std::exit(1);
}

void write_file(const fs::path& path, const std::string& data) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) die(path.string());
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), f) != data.size())
    die(path.string());
  if (std::fclose(f) != 0) die(path.string());
}

// Writes a little-endian 16-bit value, the byte order of the ZIP, ARC and GIF headers built here.
void put16(std::string& s, unsigned v) {
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& s, uint32_t v) {
  put16(s, v & 0xffff);
  put16(s, v >> 16);
}

// Negative window bits give a raw deflate stream with no zlib header, as ZIP method 8 expects. The
// output is sized by deflateBound so that a single Z_FINISH call can complete.
std::string deflated(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = data.size();
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = out.size();
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// A ZIP of stored (or deflated) members: local headers, central directory,
// end record.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& members,
                     bool deflate = false) {
  // For each member: the CRC over the uncompressed bytes, a local header followed by the name and
  // packed data, and a matching central entry that records where that local header starts.
  std::string zip, central;
  for (const auto& [name, data] : members) {
    uint32_t crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), data.size());
    std::string packed = deflate ? deflated(data) : data;
    uint16_t method = deflate ? 8 : 0;
    uint16_t version = deflate ? 20 : 10;
    uint32_t offset = zip.size();
    zip += "PK\3\4";
    put16(zip, version);
    put16(zip, 0);
    put16(zip, method);
    // Local header fields in order: time (zero), then the same fixed date used in every entry.
    put16(zip, 0);
    put16(zip, 0x2821);
    put32(zip, crc);
    put32(zip, packed.size());
    put32(zip, data.size());
    put16(zip, name.size());
    put16(zip, 0);
    zip += name + packed;
    // Central entry: version made by and needed, flags, method, time, date, CRC, sizes, name
    // length, then zero extra, comment, disk and attribute fields, and the local header offset.
    central += "PK\1\2";
    put16(central, version);
    put16(central, version);
    put16(central, 0);
    put16(central, method);
    put16(central, 0);
    put16(central, 0x2821);
    put32(central, crc);
    put32(central, packed.size());
    put32(central, data.size());
    put16(central, name.size());
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, offset);
    central += name;
  }
  uint32_t central_offset = zip.size();
  zip += central;
  // End record: disk numbers zero, entry counts on this disk and in total, central directory size
  // and offset, no comment.
  zip += "PK\5\6";
  put16(zip, 0);
  put16(zip, 0);
  put16(zip, members.size());
  put16(zip, members.size());
  put32(zip, central.size());
  put32(zip, central_offset);
  put16(zip, 0);
  return zip;
}

// ARC members, stored (method 2), and the end marker.
std::string make_arc(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string arc;
  for (const auto& [name, data] : members) {
    uint16_t crc = 0;  // CRC-16, polynomial 0xA001
    // Reflected CRC starting from zero; each byte is folded in and then shifted out low bit first.
    for (unsigned char c : data) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
    }
    arc += '\x1A';
    arc += '\x02';
    // The name field is 13 bytes: at most 12 characters, NUL-padded. A longer name is cut to 12.
    std::string field = name.substr(0, 12);
    field.resize(13, '\0');
    arc += field;
    put32(arc, data.size());
    put16(arc, 0x2821);
    put16(arc, 0x6000);
    put16(arc, crc);
    put32(arc, data.size());
    arc += data;
  }
  // The explicit length is needed because a two-byte literal with an embedded NUL would otherwise
  // stop at the NUL.
  arc += std::string("\x1A\0", 2);
  return arc;
}

// Every random choice draws from the single rng_ in a fixed order. Adding, removing or reordering
// any draw changes the whole board produced for a given seed.
class Generator {
 public:
  explicit Generator(const Options& o) : opt_(o), rng_(o.seed) {}

  // The order is required: make_dirs fills dirs_ and dir_area_, which make_files indexes. files_
  // then feeds both writers. write_config uses only the area count.
  void run() {
    make_dirs();
    make_files();
    write_files();
    write_listings();
    write_config();
  }

 private:
  int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // The first character is always a letter (index 0..25); the rest may also be digits. The base is
  // 3 to 8 characters with one of the ten extensions.
  std::string random_name() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string base;
    int len = uniform(3, 8);
    for (int i = 0; i < len; ++i) base += kChars[uniform(0, i == 0 ? 25 : 35)];
    return base + "." + kExtensions[uniform(0, 9)];
  }

  // A real board's file: its kind first, the name's extension from it.
  std::string real_name(int& kind) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string base;
    int len = uniform(3, 8);
    for (int i = 0; i < len; ++i) base += kChars[uniform(0, i == 0 ? 25 : 35)];
    // A roll of 0..39 gives ZIP with DIZ (40%), 40..49 ZIP without (10%), 50..59 ARC (10%) and
    // 60..64 GIF (5%). The remaining 35% are plain files.
    int roll = uniform(0, 99);
    if (roll < 50) {
      kind = roll < 40 ? kZipWithDiz : kZipWithoutDiz;
      return base + ".ZIP";
    }
    if (roll < 60) {
      kind = kArcWithDiz;
      return base + ".ARC";
    }
    if (roll < 65) {
      kind = kGif;
      return base + ".GIF";
    }
    kind = kPlain;
    return base + "." + kPlainExtensions[uniform(0, 5)];
  }

  std::string description_file() {
    std::string diz;
    int lines = uniform(1, 8);
    for (int i = 0; i < lines; ++i) diz += sentence(3, 10) + "\r\n";
    return diz;
  }

  std::string sentence(int min_words, int max_words) {
    std::string s;
    int n = uniform(min_words, max_words);
    for (int i = 0; i < n; ++i) {
      if (i) s += ' ';
      s += kWords[uniform(0, std::size(kWords) - 1)];
    }
    if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
  }

  void make_dirs() {
    // One directory per 200 files, at least 10 and at most 1000 minus areas. For example, 20,000
    // files gives 100 directories, and 99 areas caps it at 901.
    long wanted = std::clamp(opt_.files / 200, 10L, 1000L - opt_.areas);
    for (int a = 0; a < opt_.areas; ++a) {
      char area[16];
      std::snprintf(area, sizeof area, "AREA%02d", a + 1);
      fs::create_directories(fs::path(opt_.out) / "FILES" / area);
    }
    for (long d = 0; d < wanted; ++d) {
      char dir[48];
      // Directories are dealt round-robin over the areas with a board-wide number. With 20 areas,
      // d = 21 becomes AREA02/D0022.
      std::snprintf(dir, sizeof dir, "AREA%02d/D%04ld", static_cast<int>(d % opt_.areas) + 1,
                    d + 1);
      dirs_.push_back(dir);
      dir_area_.push_back(static_cast<int>(d % opt_.areas));
      fs::create_directories(fs::path(opt_.out) / "FILES" / dir);
    }
    fs::create_directories(fs::path(opt_.out) / "BBS");
  }

  void make_files() {
    // The names already placed in each directory, so no directory gets two files of the same name.
    std::vector<std::set<std::string>> used(dirs_.size());
    // In the default mode at most this many ZIP names become real archives. For example, 20,000
    // files gives 1,000, and the cap is 3,000.
    long zips = std::min(3000L, opt_.files / 20);
    for (long i = 0; i < opt_.files; ++i) {
      BoardFile f;
      f.dir = uniform(0, dirs_.size() - 1);
      // About 1 in 100 files repeats a name found in another directory.
      if (!files_.empty() && chance(0.01)) {
        const BoardFile& other = files_[uniform(0, files_.size() - 1)];
        f.name = other.name;
        f.kind = other.kind;
      } else if (opt_.real) {
        f.name = real_name(f.kind);
      } else {
        f.name = random_name();
      }
      // A repeat in the same directory is dropped after the directory draw but before the size and
      // date draws.
      if (!used[f.dir].insert(f.name).second) continue;
      f.size =
          static_cast<uint32_t>(std::exp(std::uniform_real_distribution<double>(4.6, 15.4)(rng_)));
      f.year = uniform(1988, 2025);
      f.month = uniform(1, 12);
      // Days stop at 28 so that every month and year gives a valid date.
      f.day = uniform(1, 28);
      std::string ext = f.name.substr(f.name.find('.') + 1);
      if (opt_.real) {
        // The kind came with the name.
      } else if (ext == "ZIP" && zips > 0) {
        f.kind = kZipWithDiz;
        --zips;
      } else if (ext == "GIF") {
        f.kind = kGif;
      } else {
        f.kind = kPlain;
      }
      files_.push_back(f);
    }
  }

  void write_files() {
    for (const BoardFile& f : files_) {
      fs::path path = fs::path(opt_.out) / "FILES" / dirs_[f.dir] / f.name;
      // Default-mode archives are stored, with a 1- to 6-line DIZ. In --real mode they are
      // deflated and include a PROGRAM.EXE member starting with MZ.
      if (f.kind == kZipWithDiz && !opt_.real) {
        std::string diz;
        int lines = uniform(1, 6);
        for (int i = 0; i < lines; ++i) diz += sentence(3, 10) + "\r\n";
        write_file(path, make_zip({{"FILE_ID.DIZ", diz}, {"README.TXT", sentence(20, 60)}}));
      } else if (f.kind == kZipWithDiz || f.kind == kZipWithoutDiz) {
        std::vector<std::pair<std::string, std::string>> members;
        members.emplace_back("PROGRAM.EXE", "MZ" + sentence(40, 200));
        if (f.kind == kZipWithDiz) members.emplace_back("FILE_ID.DIZ", description_file());
        members.emplace_back("README.TXT", sentence(20, 120));
        write_file(path, make_zip(members, true));
      } else if (f.kind == kArcWithDiz) {
        write_file(path, make_arc({{"FILE_ID.DIZ", description_file()},
                                   {"PROGRAM.DOC", sentence(20, 120)}}));
      } else if (f.kind == kGif) {
        // Only the GIF signature and logical screen descriptor: width, height, a packed byte with
        // the global colour table flag set, then background index and aspect ratio of zero.
        std::string gif = "GIF89a";
        put16(gif, uniform(16, 1600));
        put16(gif, uniform(16, 1200));
        gif += static_cast<char>(0xF0 | uniform(0, 7));
        gif += std::string(2, '\0');
        write_file(path, gif);
      } else {
        // ftruncate sets the length without writing data, so the file reads as f.size zero bytes.
        int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd < 0 || ::ftruncate(fd, f.size) != 0 || ::close(fd) != 0) die(path.string());
      }
      struct tm tm {};
      tm.tm_year = f.year - 1900;
      tm.tm_mon = f.month - 1;
      tm.tm_mday = f.day;
      tm.tm_hour = 12;
      struct timeval times[2];
      // timegm reads the fields as UTC. Noon keeps the calendar date the same in any time zone
      // within twelve hours. Access and modification times both get it.
      times[0].tv_sec = times[1].tv_sec = timegm(&tm);
      times[0].tv_usec = times[1].tv_usec = 0;
      if (::utimes(path.c_str(), times) != 0) die(path.string());
    }
  }

  static std::string pad(std::string s, size_t n) {
    s.resize(n, ' ');
    return s;
  }

  std::string main_line(const std::string& name, uint32_t size, int y, int m, int d) {
    char size_text[16], date[16];
    // The size is right-aligned in eight digits plus a blank. The date is MM-DD-YY between one
    // leading and two trailing blanks, so a line is exactly kLineLength long.
    std::snprintf(size_text, sizeof size_text, "%8u ", size);
    std::snprintf(date, sizeof date, " %02d-%02d-%02d  ", m, d, y % 100);
    return pad(name, 13) + size_text + date + pad(sentence(2, 7), kDescWidth) +
           pad(std::to_string(uniform(1, 40)), 3);
  }

  // The text is padded to the description column's end (79), then "  ." makes 82, the same as a
  // main line.
  std::string extended_line() { return pad("  " + sentence(3, 9), 33 + kDescWidth) + "  ."; }

  void write_listings() {
    struct Entry {
      long key;
      std::string text;
    };
    std::vector<std::vector<Entry>> areas(opt_.areas);
    std::vector<std::set<std::string>> listed(opt_.areas);
    for (const BoardFile& f : files_) {
      int area = dir_area_[f.dir];
      // The 5% chance is drawn for every file. A name already listed in the area, from another of
      // its directories, appears only once.
      if (chance(0.05) || !listed[area].insert(f.name).second)
        continue;  // some files in no listing
      // The sort key. Years map to (yy + 20) % 100, so 1980..2079 ascend. For example, 1995-06-01
      // gives 15*372 + 186 + 1 = 5767. Month*31+day spans 32..400, less than 372 apart, so years
      // never overlap.
      areas[area].push_back({(f.year % 100 + 100 - 80) % 100 * 372L + f.month * 31 + f.day,
                             main_line(f.name, f.size, f.year, f.month, f.day)});
    }
    for (int a = 0; a < opt_.areas; ++a) {
      // A few percent of the entries name files that are gone from the disk.
      size_t gone = areas[a].size() / 30;
      // One phantom entry per 30 real ones, named GONE0.ZIP onward, with random date and size.
      for (size_t i = 0; i < gone; ++i) {
        int y = uniform(1988, 2025), m = uniform(1, 12), d = uniform(1, 28);
        areas[a].push_back(
            {(y % 100 + 100 - 80) % 100 * 372L + m * 31 + d,
             main_line("GONE" + std::to_string(i % 10000) + ".ZIP", uniform(100, 90000), y, m, d)});
      }
      // The stable sort keeps generation order among entries with the same date.
      std::stable_sort(areas[a].begin(), areas[a].end(),
                       [](const Entry& x, const Entry& y) { return x.key < y.key; });
      // The header line, padded to full line width like every other line.
      std::string out = pad("\\FMS", kLineLength) + "\r\n";
      for (const Entry& e : areas[a]) {
        if (chance(0.2)) {  // extended lines stand above their entry, last line first
          int n = uniform(1, 4);
          for (int i = 0; i < n; ++i) out += extended_line() + "\r\n";
        }
        out += e.text + "\r\n";
      }
      char name[32];
      std::snprintf(name, sizeof name, "AREA%02d.DIR", a + 1);
      write_file(fs::path(opt_.out) / "BBS" / name, out);
    }
  }

  void write_config() {
    std::string cfg =
        "; Benchmark board: RFM style index over every area, listings with descriptions\r\n"
        "LOGFILE C:\\BBS\\KOBRIX.LOG\r\n"
        "LOGLEVEL 2\r\n"
        "MAKERFM\r\n"
        "NAMEFILE C:\\BBS\\FIDX.DEF\r\n"
        "LOCATIONFILE C:\\BBS\\LIDX.DEF\r\n"
        "TABFILE C:\\BBS\\FIDXT.DEF\r\n"
        "FMSMISSING MISSING\r\n"
        "FILEID FILE_ID.DIZ\r\n"
        "GIF\r\n";
    for (int a = 0; a < opt_.areas; ++a) {
      char line[96];
      // The paths use drive C: because OUTDIR stands for C:. /S extends each file spec to the
      // area's Dnnnn subdirectories.
      std::snprintf(line, sizeof line, "FILESPEC C:\\FILES\\AREA%02d\\*.* /S\r\n", a + 1);
      cfg += line;
    }
    for (int a = 0; a < opt_.areas; ++a) {
      char line[96];
      std::snprintf(line, sizeof line, "FMSFILE C:\\BBS\\AREA%02d.DIR\r\n", a + 1);
      cfg += line;
    }
    write_file(fs::path(opt_.out) / "BBS" / "KOBRIX.CFG", cfg);
  }

  Options opt_;
  std::mt19937 rng_;
  // Paths relative to FILES, such as "AREA03/D0003", indexed by BoardFile::dir.
  std::vector<std::string> dirs_;
  // Parallel to dirs_: the zero-based area of each directory.
  std::vector<int> dir_area_;
  // Only the files kept after the per-directory duplicate check. The listings and the writer walk
  // this list.
  std::vector<BoardFile> files_;
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--files" && i + 1 < argc) {
      o.files = std::atol(argv[++i]);
    } else if (a == "--seed" && i + 1 < argc) {
      o.seed = static_cast<unsigned>(std::atol(argv[++i]));
    } else if (a == "--real") {
      o.real = true;
    } else if (a == "--areas" && i + 1 < argc) {
      // The clamp keeps area numbers to the two digits used in AREAnn names and keeps 1000 minus
      // areas above the lower bound of 10 in make_dirs.
      o.areas = std::clamp(std::atoi(argv[++i]), 1, 99);
    } else if (!a.empty() && a[0] != '-' && o.out.empty()) {
      o.out = a;
    } else {
      std::fprintf(stderr, "usage: make_board --files N [--seed S] [--areas A] [--real] OUTDIR\n");
      return 2;
    }
  }
  // A non-numeric --files reads as 0 through atol and is rejected here. Usage errors exit with 2.
  if (o.out.empty() || o.files < 1) {
    std::fprintf(stderr, "usage: make_board --files N [--seed S] [--areas A] [--real] OUTDIR\n");
    return 2;
  }
  // Refuses a non-empty OUTDIR so that no earlier board's files mix into the new one. A missing
  // OUTDIR is created by make_dirs.
  if (fs::exists(o.out) && !fs::is_empty(o.out)) {
    std::fprintf(stderr, "make_board: %s exists and is not empty\n", o.out.c_str());
    return 1;
  }
  Generator(o).run();
  return 0;
}
