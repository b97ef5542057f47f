/*
 * Splits a DOS command line into program, arguments and redirections, and folds program words into
 * the keys that built-in commands are stored and looked up under. BuiltinRegistry::add and find
 * both pass names through builtin_key, so "c:\dos\qsort.exe" finds an entry added as "QSORT".
 */
#include "platform/command_runner.h"

#include "platform/dos_names.h"

namespace kobrix {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

}  // namespace

CommandLine parse_command_line(std::string_view line) {
  CommandLine command;
  std::vector<std::string> words;
  std::string word;
  size_t i = 0;
  auto end_word = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  while (i < line.size()) {
    char c = line[i];
    if (is_blank(c)) {
      end_word();
      ++i;
    } else if (c == '<' || c == '>') {
      end_word();
      // ">>" sets append and skips two characters; a lone "<" or ">" skips one.
      bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
      i += append ? 2 : 1;
      while (i < line.size() && is_blank(line[i])) ++i;
      size_t start = i;
      while (i < line.size() && !is_blank(line[i]) && line[i] != '<' && line[i] != '>') ++i;
      std::string target(line.substr(start, i - start));
      // A redirection with no target, as in "X A>", is dropped, but it has still ended the word
      // before it.
      if (target.empty()) continue;
      if (c == '<') {
        command.input = target;
      } else {
        // A later ">" overwrites an earlier one, together with its append flag.
        command.output = target;
        command.append_output = append;
      }
    } else {
      word += c;
      ++i;
    }
  }
  end_word();
  if (!words.empty()) {
    command.program = words.front();
    command.arguments.assign(words.begin() + 1, words.end());
  }
  return command;
}

std::string builtin_key(std::string_view program) {
  size_t slash = program.find_last_of("\\/:");
  if (slash != std::string_view::npos) program.remove_prefix(slash + 1);
  std::string key = dos_upper(program);
  // The size check keeps a bare ".EXE" as it is, and "QSORT.EXE.EXE" loses only one ending, so it
  // stays distinct from "QSORT".
  if (key.size() > 4) {
    std::string_view end = std::string_view(key).substr(key.size() - 4);
    if (end == ".EXE" || end == ".COM") key.resize(key.size() - 4);
  }
  return key;
}

bool is_null_device(std::string_view target) {
  size_t slash = target.find_last_of("\\/:");
  // A target ending in a colon loses that colon first: "NUL:" becomes "NUL", and "C:\NUL:" becomes
  // "C:\NUL" before the directory is cut off.
  if (slash != std::string_view::npos && slash + 1 == target.size() && target.back() == ':') {
    target.remove_suffix(1);
    slash = target.find_last_of("\\/:");
  }
  if (slash != std::string_view::npos) target.remove_prefix(slash + 1);
  // Everything from the first dot is ignored, so "nul.txt" and "NUL." both count as the null
  // device.
  return dos_upper(target.substr(0, target.find('.'))) == "NUL";
}

void BuiltinRegistry::add(std::string name, BuiltinCommand command) {
  // Adding under a key that is already present replaces the earlier command.
  commands_[builtin_key(name)] = std::move(command);
}

const BuiltinCommand* BuiltinRegistry::find(std::string_view program) const {
  auto it = commands_.find(builtin_key(program));
  return it == commands_.end() ? nullptr : &it->second;
}

}  // namespace kobrix
