// The settings record: every setting of the configuration file, named after
// its keyword, with its default. Filled once by the configuration reader and
// read-only afterwards: values derived from them are computed where they are
// used, values that change during the run live in the run (core/run.h).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kobrix {

inline constexpr size_t kMaxFileSpecs = 1000;
inline constexpr size_t kMaxListEntries = 255;
// The date sort for a sorter of its own: the two-digit year compared as text.
inline constexpr const char* kTextYearDateSort = "/30:2 /24:5 /-1";

// One directory to scan, with the offline path and days of its line.
struct FileSpec {
  std::string spec;          // "C:\FILES\*.*"
  std::string offline_path;  // empty, or a directory ending in "\"
  std::string offline_days;  // empty, or the text of a number
};

struct Settings {
  std::string LOGFILE;
  int LOGLEVEL = 0;
  std::string WORKDIR;
  bool USEEMS = false;
  bool USEXMS = false;
  bool NOSWAP = false;
  std::string SORTER = "QSORT";
  std::string ALPHASORT;
  // By year in the century window (the built-in QSORT's "/C:Y" key), then
  // month and day, then the whole line descending. A sorter other than the
  // built-in one gets kTextYearDateSort unless DATESORT is set.
  std::string DATESORT = "/30:Y /24:5 /-1";
  bool datesort_configured = false;  // a DATESORT line was read
  std::string NAMEFILE = "FIDX.DEF";
  std::string LOCATIONFILE = "LIDX.DEF";
  std::string TABFILE = "FIDXT.DEF";
  std::string WRITEMODE = "REPLACE";
  bool MAKERFM = false;
  std::vector<std::string> CDROMDRIVE;
  std::vector<std::string> FILENAMEEXCLUDE;
  std::vector<std::string> DIRECTORYEXCLUDE;
  std::vector<std::string> NEVERDELETE;
  std::vector<FileSpec> FILESPEC;
  // The directory of each FILESPEC line as written ("C:\FILES\"), whether it
  // exists or not, and whether the line has "/S": the areas whose emptying
  // the empty-area guard looks for.
  struct FileSpecArea {
    std::string directory;
    bool tree = false;
  };
  std::vector<FileSpecArea> filespec_areas;
  // Directories (ending in "\") the sysop confirmed as emptied on the command
  // line (--allow-empty): the guard lets them, and every one below, go empty.
  std::vector<std::string> allow_empty;
  bool offline_flag = false;  // some FILESPEC line had words after its spec
  std::string bulletin_name;  // BULLETINFILE, first word
  std::string bulletin_days;  // BULLETINFILE, second word
  std::string DIRSTRING = "DIRECTORY OF";
  std::vector<std::string> FILEDIR;
  std::vector<std::string> FMSFILE;
  std::string FMSFORMAT;
  std::string FMSALPHA;
  std::string FMSALPHAHEADER = "\\FMS TOP NOSORT";
  std::string FMSDATE;
  std::string DATESEPARATOR = "-";
  std::string FMSMISSING;
  std::string FMSDUPEPATH;         // directory for duplicates, ends in "\"
  bool delete_duplicates = false;  // FMSDUPEPATH given without a value
  std::string UNKNOWNDESC = "<Description Unavailable>";
  std::string FILEID;
  bool fileid_set = false;  // a FILEID line was read
  bool GIF = false;
  bool KEEPEXTENDED = false;
  int MAXEXTENDEDLINES = 10;
  std::string FMSCATCODE = "999";
  std::vector<std::pair<std::string, std::string>> CATEGORYCHANGE;
  int FMSDESCLEN = 46;
  int FMSEXTRA = 0;
  int FMSCATLEN = 3;
  std::string ZIPCOMMAND = "PKUNZIP";
  std::string ARCCOMMAND = "PKXARC";
  std::string PAKCOMMAND = "PKUNPAK";
  // Archivers of further formats, each set by its own keyword. Unset (empty),
  // entries of that format are not analysed at all.
  std::string LZHCOMMAND;  // .LZH and .LHA
  std::string ARJCOMMAND;
  std::string RARCOMMAND;
  std::string ZOOCOMMAND;
  std::string SEVENZIPCOMMAND;  // keyword 7ZCOMMAND, for .7Z

  bool cdrom() const { return !CDROMDRIVE.empty(); }
  // Duplicate-log lines are written at level 1 and at 3 and above.
  bool log_duplicates() const { return LOGLEVEL == 1 || LOGLEVEL >= 3; }
  bool log_detail() const { return LOGLEVEL >= 2; }
};

}  // namespace kobrix
