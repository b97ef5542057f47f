#include "core/restore_plan.h"

#include "platform/text.h"

namespace kobrix {
namespace {

constexpr std::string_view kHeader = "KOBRIX RUN";

}  // namespace

std::string run_file_name(std::string_view config_name) {
  PathParts parts = split_path_copy(config_name, true);
  return parts.directory + parts.base + (parts.extension == ".RUN" ? ".RU$" : ".RUN");
}

std::string run_file_text(const std::vector<RestoreStep>& steps) {
  std::string text = std::string(kHeader) + "\r\n";
  for (const RestoreStep& step : steps) {
    if (step.kind == RestoreStep::Kind::kDelete) {
      text += "D\t" + step.file + "\r\n";
    } else {
      text += "R\t" + step.file + "\t" + step.backup + "\r\n";
    }
  }
  return text;
}

std::vector<RestoreStep> parse_run_file(const std::vector<std::string>& lines) {
  std::vector<RestoreStep> steps;
  if (lines.empty() || lines.front() != kHeader) return steps;
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    size_t tab = line.find('\t', 2);
    if (line.starts_with("D\t") && line.size() > 2 && tab == std::string::npos) {
      steps.push_back({RestoreStep::Kind::kDelete, line.substr(2), {}});
    } else if (line.starts_with("R\t") && tab != std::string::npos && tab > 2 &&
               tab + 1 < line.size() && line.find('\t', tab + 1) == std::string::npos) {
      steps.push_back({RestoreStep::Kind::kRestore, line.substr(2, tab - 2), line.substr(tab + 1)});
    }
  }
  return steps;
}

}  // namespace kobrix
