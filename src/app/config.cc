/*
 * Turns configuration lines into settings. Each line is tested in table order against the
 * keywords, comparing only the upper-cased start of the line, and the first keyword it begins with
 * gets the rest of the line through its apply function, which writes into the settings from
 * run.configure(). List keywords go through append_limited, which reports instead of growing a
 * full list. read_configuration feeds every line of a LineReader to apply_configuration_line, and
 * derive_settings must run afterwards to settle the values that depend on several lines.
 * configuration_keywords exposes the same table, so the manual can be checked against it.
 */
#include "app/config.h"

#include <algorithm>
#include <string>

#include "app/config_keywords.h"
#include "app/filespec.h"
#include "commands/qsort.h"
#include "core/version.h"
#include "platform/text.h"

namespace kobrix {
namespace {

constexpr int kMaxExtendedLines = 199;

using Apply = void (*)(Run& run, std::string_view value);

// The value still starts with whatever followed the keyword, usually its blank, so each apply
// function trims it or keeps it as its kind requires.
struct Keyword {
  std::string_view name;  // matched against the line's start, upper-cased
  Apply apply;            // gets everything after the keyword
};

// Upper-cases and trims; text_plain below only trims, for the values whose case is kept.
std::string text_upper(std::string_view value) {
  return trim(upper(value));
}
std::string text_plain(std::string_view value) {
  return trim(value);
}

// An extraction command read from the file gets one blank appended.
std::string command(std::string_view value) {
  // "  pkunzip -o  " becomes "pkunzip -o ", and an empty value becomes a single blank.
  return trim(value) + " ";
}

void list_line(Run& run, std::vector<std::string>& list, std::string_view value,
               std::string_view keyword) {
  append_limited(run, list, text_upper(value), keyword);
}

void set_bulletin(Settings& s, std::string_view value) {
  std::string v = text_upper(value);
  // Both are cleared first, so a later line without a day count forgets an earlier complete one.
  s.bulletin_name.clear();
  s.bulletin_days.clear();
  // The trimmed value splits at its first blank: "C:\BBS\OFFLINE   7" gives the name
  // "C:\BBS\OFFLINE" and the days "7"; without a blank both stay empty.
  size_t q = v.find(' ');
  if (q == std::string::npos) return;
  s.bulletin_name = trim(v.substr(0, q));
  s.bulletin_days = trim(v.substr(q));
  if (s.bulletin_days.empty()) s.bulletin_name.clear();
}

void set_dupe_path(Settings& s, std::string_view value) {
  std::string v = text_plain(value);
  // A bare FMSDUPEPATH turns deletion of duplicates on, and no later line turns it off; a path
  // keeps its case and gets one trailing backslash.
  if (v.empty()) {
    s.delete_duplicates = true;
    return;
  }
  if (v.back() != '\\') v += '\\';
  s.FMSDUPEPATH = v;
}

void add_category_change(Run& run, std::string_view value) {
  std::string v = text_plain(value);
  size_t q = v.find(' ');
  // A value without a blank is dropped without a message and takes no place in the list; "a b c"
  // splits into "a" and "b c".
  if (q == std::string::npos) return;
  auto& changes = run.configure().CATEGORYCHANGE;
  if (changes.size() >= kMaxListEntries) {
    run.report_list_full("Too Many CATEGORYCHANGE Lines!");
    return;
  }
  changes.emplace_back(v.substr(0, q), trim(v.substr(q)));
}

void start_log(Run& run, std::string_view value) {
  // set_file reads back the name just stored, so every LOGFILE line switches to its own file and
  // writes the begin line there.
  run.configure().LOGFILE = text_upper(value);
  run.log.set_file(run.settings.LOGFILE);
  run.log_always("+", kBeginLine);
}

std::string workdir(std::string_view value) {
  std::string v = text_upper(value);
  // Only one trailing backslash is removed: "d:\tmp\" becomes "D:\TMP".
  if (!v.empty() && v.back() == '\\') v.pop_back();
  return v;
}

// In the order a line is tested against them. "FMSALPHA " and "FMSEXTRA "
// carry their blank so that "FMSALPHAHEADER" and "FMSEXTRA5" do not match.
constexpr Keyword kKeywords[] = {
    {"LOGFILE", start_log},
    {"LOGLEVEL", [](Run& r, std::string_view v) { r.configure().LOGLEVEL = text_to_int16(v); }},
    {"WORKDIR", [](Run& r, std::string_view v) { r.configure().WORKDIR = workdir(v); }},
    {"USEEMS", [](Run& r, std::string_view) { r.configure().USEEMS = true; }},
    {"USEXMS", [](Run& r, std::string_view) { r.configure().USEXMS = true; }},
    {"NOSWAP", [](Run& r, std::string_view) { r.configure().NOSWAP = true; }},
    {"SORTER", [](Run& r, std::string_view v) { r.configure().SORTER = text_upper(v); }},
    {"ALPHASORT", [](Run& r, std::string_view v) { r.configure().ALPHASORT = text_upper(v); }},
    {"DATESORT",
     [](Run& r, std::string_view v) {
       r.configure().DATESORT = text_plain(v);
       // Marks that DATESORT was given, so derive_settings does not replace it with a default.
       r.configure().datesort_configured = true;
     }},
    {"NAMEFILE", [](Run& r, std::string_view v) { r.configure().NAMEFILE = text_upper(v); }},
    {"LOCATIONFILE",
     [](Run& r, std::string_view v) { r.configure().LOCATIONFILE = text_upper(v); }},
    {"TABFILE", [](Run& r, std::string_view v) { r.configure().TABFILE = text_upper(v); }},
    {"WRITEMODE", [](Run& r, std::string_view v) { r.configure().WRITEMODE = text_upper(v); }},
    {"MAKERFM", [](Run& r, std::string_view) { r.configure().MAKERFM = true; }},
    {"CDROMDRIVE",
     [](Run& r, std::string_view v) { list_line(r, r.configure().CDROMDRIVE, v, "CDROMDRIVE"); }},
    {"FILENAMEEXCLUDE",
     [](Run& r, std::string_view v) {
       list_line(r, r.configure().FILENAMEEXCLUDE, v, "FILENAMEEXCLUDE");
     }},
    {"DIRECTORYEXCLUDE",
     [](Run& r, std::string_view v) {
       list_line(r, r.configure().DIRECTORYEXCLUDE, v, "DIRECTORYEXCLUDE");
     }},
    {"NEVERDELETE",
     [](Run& r, std::string_view v) { list_line(r, r.configure().NEVERDELETE, v, "NEVERDELETE"); }},
    {"FILESPEC", handle_filespec},
    {"BULLETINFILE", [](Run& r, std::string_view v) { set_bulletin(r.configure(), v); }},
    {"DIRSTRING", [](Run& r, std::string_view v) { r.configure().DIRSTRING = text_upper(v); }},
    {"FILEDIR",
     [](Run& r, std::string_view v) { list_line(r, r.configure().FILEDIR, v, "FILEDIR"); }},
    {"FMSFILE",
     [](Run& r, std::string_view v) { list_line(r, r.configure().FMSFILE, v, "FMSFILE"); }},
    {"FMSFORMAT", [](Run& r, std::string_view v) { r.configure().FMSFORMAT = text_upper(v); }},
    {"FMSALPHA ", [](Run& r, std::string_view v) { r.configure().FMSALPHA = text_upper(v); }},
    {"FMSALPHAHEADER",
     [](Run& r, std::string_view v) { r.configure().FMSALPHAHEADER = text_upper(v); }},
    {"FMSDATE", [](Run& r, std::string_view v) { r.configure().FMSDATE = text_plain(v); }},
    {"DATESEPARATOR",
     [](Run& r, std::string_view v) { r.configure().DATESEPARATOR = text_plain(v); }},
    {"FMSMISSING", [](Run& r, std::string_view v) { r.configure().FMSMISSING = text_plain(v); }},
    {"FMSDUPEPATH", [](Run& r, std::string_view v) { set_dupe_path(r.configure(), v); }},
    {"UNKNOWNDESC", [](Run& r, std::string_view v) { r.configure().UNKNOWNDESC = text_plain(v); }},
    {"FILEID",
     [](Run& r, std::string_view v) {
       r.configure().FILEID = text_plain(v);
       // Set even for an empty value, so a bare FILEID line can be told apart from no FILEID line
       // at all.
       r.configure().fileid_set = true;
     }},
    {"GIF", [](Run& r, std::string_view) { r.configure().GIF = true; }},
    {"KEEPEXTENDED", [](Run& r, std::string_view) { r.configure().KEEPEXTENDED = true; }},
    {"MAXEXTENDEDLINES",
     [](Run& r, std::string_view v) {
       // Clamped after conversion: a value of 250 stores kMaxExtendedLines, 199.
       r.configure().MAXEXTENDEDLINES = std::min(text_to_int16(v), kMaxExtendedLines);
     }},
    {"FMSCATCODE", [](Run& r, std::string_view v) { r.configure().FMSCATCODE = text_plain(v); }},
    {"CATEGORYCHANGE", add_category_change},
    {"FMSDESCLEN", [](Run& r, std::string_view v) { r.configure().FMSDESCLEN = text_to_int16(v); }},
    {"FMSEXTRA ", [](Run& r, std::string_view v) { r.configure().FMSEXTRA = text_to_int16(v); }},
    {"FMSCATLEN", [](Run& r, std::string_view v) { r.configure().FMSCATLEN = text_to_int16(v); }},
    {"ZIPCOMMAND", [](Run& r, std::string_view v) { r.configure().ZIPCOMMAND = command(v); }},
    {"ARCCOMMAND", [](Run& r, std::string_view v) { r.configure().ARCCOMMAND = command(v); }},
    {"PAKCOMMAND", [](Run& r, std::string_view v) { r.configure().PAKCOMMAND = command(v); }},
    // Further archive formats, analysed only when their command is set.
    {"LZHCOMMAND", [](Run& r, std::string_view v) { r.configure().LZHCOMMAND = command(v); }},
    {"ARJCOMMAND", [](Run& r, std::string_view v) { r.configure().ARJCOMMAND = command(v); }},
    {"RARCOMMAND", [](Run& r, std::string_view v) { r.configure().RARCOMMAND = command(v); }},
    {"ZOOCOMMAND", [](Run& r, std::string_view v) { r.configure().ZOOCOMMAND = command(v); }},
    {"7ZCOMMAND", [](Run& r, std::string_view v) { r.configure().SEVENZIPCOMMAND = command(v); }},
};

bool matches(std::string_view line, std::string_view keyword) {
  // A line shorter than the keyword never matches. Only the keyword's length of the line is
  // upper-cased, so the value keeps its case for the apply function.
  return line.size() >= keyword.size() && upper(line.substr(0, keyword.size())) == keyword;
}

}  // namespace

std::vector<std::string> configuration_keywords() {
  std::vector<std::string> names;
  // trim drops the blank of "FMSALPHA " and "FMSEXTRA ", giving the names the manual uses.
  for (const Keyword& keyword : kKeywords) names.push_back(trim(keyword.name));
  return names;
}

void append_limited(Run& run, std::vector<std::string>& list, std::string value,
                    std::string_view keyword) {
  // The list never grows past kMaxListEntries; every further line only reports, so the log gets
  // one message per refused line.
  if (list.size() >= kMaxListEntries) {
    run.report_list_full("Too Many " + std::string(keyword) + " Lines!");
    return;
  }
  list.push_back(std::move(value));
}

void apply_configuration_line(Run& run, std::string_view line) {
  // Only the raw first character marks a comment. A line with leading blanks is not a comment, but
  // it matches no keyword either, so it changes nothing as well.
  if (line.empty() || line[0] == '*' || line[0] == ';') return;
  for (const Keyword& keyword : kKeywords) {
    if (matches(line, keyword.name)) {
      // The first matching keyword wins and the rest are not tried, so table order decides between
      // keywords that share a start.
      keyword.apply(run, line.substr(keyword.name.size()));
      return;
    }
  }
}

void read_configuration(Run& run, LineReader& reader) {
  std::string line;
  for (;;) {
    // Polling comes before every read, including the read that finds the end, so three lines mean
    // four polls.
    run.poll();
    if (!reader.next(line)) break;
    apply_configuration_line(run, line);
  }
  // Settings cut short by a failed read would change what the run does.
  run.check(reader.result(), "Reading ", run.config_name);
}

void derive_settings(Run& run) {
  Settings& s = run.configure();
  // The size is compared as a signed number because FMSDESCLEN may be negative, and a negative
  // length cuts the text to nothing; FMSDESCLEN 10 cuts the default to "<Descripti".
  if (static_cast<int64_t>(s.UNKNOWNDESC.size()) > s.FMSDESCLEN) {
    s.UNKNOWNDESC.resize(std::max(s.FMSDESCLEN, 0));
  }
  if (s.USEXMS) s.USEEMS = false;
  // The year key is the built-in sorter's own option; a sorter of the sysop's
  // own keeps the options it was always given.
  if (!s.datesort_configured) {
    BuiltinRegistry builtins;
    register_qsort(builtins);
    // Only a sorter whose program is absent from the built-in registry gets kTextYearDateSort; a
    // built-in sorter keeps the default DATESORT.
    if (!builtins.find(parse_command_line(s.SORTER).program)) s.DATESORT = kTextYearDateSort;
  }
  // With no FMSFILE line, current_fms keeps the value it already had.
  if (!s.FMSFILE.empty()) run.current_fms = s.FMSFILE.front();
}

}  // namespace kobrix
