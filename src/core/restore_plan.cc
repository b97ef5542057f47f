/*
 * Turns the steps a stop would take into the run file's text and reads them back. run_file_text()
 * writes the header line, then one tab-separated line per step. parse_run_file() trusts lines only
 * after an exact header, splits each one at its tabs, and drops any line with an empty field, an
 * unknown letter, the wrong field count, a scratch path that fails is_scratch_directory_name(), or
 * a size that is not plain digits.
 */
#include "core/restore_plan.h"

#include <algorithm>

#include "platform/text.h"

namespace kobrix {
namespace {

constexpr std::string_view kHeader = kRunFileHeader;

// A size of the run file: digits only.
bool parse_size(std::string_view text, int64_t& size) {
  // At most 15 digits keeps size * 10 + 9 inside int64_t: 999,999,999,999,999 is far below 2^63.
  if (text.empty() || text.size() > 15) return false;
  size = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    size = size * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool is_scratch_directory_name(std::string_view directory) {
  // A scratch step must name a directory, so "C:\KB0A1B2C" without its trailing backslash is
  // refused.
  if (!directory.ends_with('\\')) return false;
  directory.remove_suffix(1);
  // The name starts after the last backslash or drive colon, so "C:\BBS\KB0A1B2C\" gives
  // "KB0A1B2C".
  size_t slash = directory.find_last_of("\\:");
  std::string_view name = slash == std::string_view::npos ? directory : directory.substr(slash + 1);
  if (name.size() != 8 || !name.starts_with("KB")) return false;
  return std::all_of(name.begin() + 2, name.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

std::string run_file_name(std::string_view config_name) {
  PathParts parts = split_path_copy(config_name, true);
  return parts.directory + parts.base + (parts.extension == ".RUN" ? ".RU$" : ".RUN");
}

std::string run_file_text(const std::vector<RestoreStep>& steps) {
  std::string text = std::string(kHeader) + "\r\n";
  for (const RestoreStep& step : steps) {
    switch (step.kind) {
      case RestoreStep::Kind::kDelete:
        text += "D\t" + step.file + "\r\n";
        break;
      case RestoreStep::Kind::kRestore:
        text += "R\t" + step.file + "\t" + step.backup + "\t" + std::to_string(step.backup_size) +
                "\r\n";
        break;
      case RestoreStep::Kind::kScratch:
        text += "S\t" + step.file + "\r\n";
        break;
    }
  }
  return text;
}

std::vector<RestoreStep> parse_run_file(const std::vector<std::string>& lines) {
  std::vector<RestoreStep> steps;
  // Compared whole, so the lines must come without their CR LF.
  if (lines.empty() || lines.front() != kHeader) return steps;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.size() < 3 || line[1] != '\t') continue;
    std::vector<std::string> fields;
    for (size_t start = 2;;) {
      size_t tab = line.find('\t', start);
      // On the last field tab is npos, and substr() takes the rest of the line. "R\tA\tB" gives
      // "A" and "B", and a trailing tab gives an empty last field.
      fields.push_back(line.substr(start, tab - start));
      if (tab == std::string::npos) break;
      start = tab + 1;
    }
    bool empty_field = std::any_of(fields.begin(), fields.end(),
                                   [](const std::string& field) { return field.empty(); });
    if (empty_field) continue;
    if (line[0] == 'D' && fields.size() == 1) {
      steps.push_back({RestoreStep::Kind::kDelete, fields[0], {}});
    } else if (line[0] == 'S' && fields.size() == 1 && is_scratch_directory_name(fields[0])) {
      steps.push_back({RestoreStep::Kind::kScratch, fields[0], {}});
    } else if (line[0] == 'R' && (fields.size() == 2 || fields.size() == 3)) {
      // A record without a size (an older run file) is kept, unchecked: the
      // restore puts nothing back from it.
      int64_t size = -1;
      // A size that is there but not plain digits drops the whole record instead of keeping it
      // unchecked.
      if (fields.size() == 3 && !parse_size(fields[2], size)) continue;
      steps.push_back({RestoreStep::Kind::kRestore, fields[0], fields[1], size});
    }
  }
  return steps;
}

}  // namespace kobrix
