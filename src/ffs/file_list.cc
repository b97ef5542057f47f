/*
 * Sorts the lines of a directory listing into directory lines, skipped lines and file entries. The
 * helpers tidy up a directory's text and split an entry into its directory and its name.
 */
#include "ffs/file_list.h"

#include "platform/text.h"

namespace kobrix {
namespace {

constexpr std::string_view kMemoPrefix = "M! ";
constexpr size_t kShortFormWidth = 12;

std::string list_directory_text(std::string_view text) {
  std::string directory = trim(text);
  // A memo line is returned trimmed but otherwise untouched. Only a mask such as "c:\files\*.zip"
  // goes through the upper-casing split; a plain path keeps its case.
  if (directory.starts_with(kMemoPrefix)) return directory;
  if (directory.find_first_of("*?") != std::string::npos) {
    directory = split_path_copy(directory, true).directory;
  }
  if (directory.find('\\') != std::string::npos && directory.back() != '\\') directory += '\\';
  return directory;
}

// Fills name and directory from an entry text; the path split upper-cases it
// and drops trailing "\".
void take_entry(std::string entry, ListLine& result) {
  PathParts parts = split_path(entry, true);
  if (parts.directory.empty()) {
    result.name = entry;
  } else {
    result.directory = parts.directory;
    result.name = parts.base + parts.extension;
  }
}

}  // namespace

ListLine classify_list_line(std::string_view line, std::string_view dirstring) {
  ListLine result;
  std::string upper_line = upper(line);
  size_t p = dirstring.empty() ? std::string::npos : upper_line.find(dirstring);
  // The line is a directory line only when nothing but blanks comes before DIRSTRING, so "X
  // Directory of ..." falls through and becomes an entry.
  if (p != std::string::npos && upper_line.find_first_not_of(' ') >= p) {
    result.kind = ListLine::Kind::kDirectory;
    result.directory = list_directory_text(line.substr(p + dirstring.size()));
    return result;
  }
  if (line.empty() || line[0] == ' ' || line[0] == '.') return result;

  result.kind = ListLine::Kind::kEntry;
  size_t blank = line.find(' ');
  if (blank != std::string_view::npos && blank < kShortFormWidth) {
    std::string_view t = line.substr(0, kShortFormWidth);
    std::string entry(line.substr(0, blank));
    // In "README   TXT" there is no dot in the first 12 columns, column 9 is blank and column 10
    // is not, so the result is "README.TXT".
    if (t.find('.') == std::string_view::npos && t.size() >= 10 && t[8] == ' ' && t[9] != ' ') {
      entry += "." + strip_trailing(t.substr(9), ' ');
    }
    take_entry(entry, result);
  } else {
    // With no blank at all, substr takes the whole line.
    take_entry(std::string(line.substr(0, blank)), result);
    result.moves_list_directory = !result.directory.empty();
  }
  return result;
}

}  // namespace kobrix
