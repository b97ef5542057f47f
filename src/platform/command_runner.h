// Runs one command line the way the DOS command interpreter would (never
// through a shell) and waits for it. QSORT, PKUNZIP, PKXARC and PKUNPAK are
// built in; any other program is looked up in PATH.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kobrix {

struct CommandOptions {
  std::string workdir;  // WORKDIR; no effect on how a command runs here
  bool noswap = false;
  bool use_ems = false;
  bool use_xms = false;
  // DOS directory that stands for "the current directory" of the command
  // (ending in "\"); empty means the process's working directory.
  std::string current_directory;
  // Whether an external program's own error output reaches the process's
  // standard error; otherwise it is discarded.
  bool show_errors = true;
};

// A parsed command line: the program word, its argument words and the
// redirections (DOS paths; "NUL" for the null device).
struct CommandLine {
  std::string program;
  std::vector<std::string> arguments;
  std::string input;   // "< FILE"
  std::string output;  // "> FILE" or ">> FILE"
  bool append_output = false;
};

// Splits a command line at blanks and takes out "<", ">" and ">>" with their
// targets (attached or separated by blanks).
CommandLine parse_command_line(std::string_view line);

// A command run inside the process. It gets the file system, its argument
// words and the directory that counts as current (DOS path ending in "\",
// empty for the process's working directory). It shows nothing on screen.
using BuiltinCommand = std::function<int(FileSystem& fs, const std::vector<std::string>& args,
                                         const std::string& current_directory)>;

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // Runs the command line and returns when it has finished: 0 when the
  // command ran (an external program's exit status is not examined), a
  // built-in command's own non-zero result code when it failed, 2 when the
  // program cannot be found and 31 when it cannot be started.
  virtual int run(std::string_view command_line, const CommandOptions& options) = 0;
  // Whether the program word of a command line names a built-in command or
  // a program that can be found, so that a run can name a misspelt one.
  virtual bool can_find(std::string_view program) = 0;
  // Whether a command line whose program word is `program` runs one of the
  // built-in commands.
  virtual bool runs_builtin(std::string_view /*program*/) const { return false; }
};

// The name a program word finds a built-in command by: "C:\DOS\PKUNZIP.EXE"
// gives "PKUNZIP" (upper-cased, any directory and an .EXE or .COM ending
// taken off).
std::string builtin_key(std::string_view program);

// Whether a redirection target is the null device: NUL in any directory and
// with any extension.
bool is_null_device(std::string_view target);

// The built-in commands by upper-case name ("QSORT", "PKUNZIP", ...).
class BuiltinRegistry {
 public:
  void add(std::string name, BuiltinCommand command);
  // Finds a command by its program word: compared upper-cased, any directory
  // and an .EXE or .COM ending ignored. nullptr when it is not built in.
  const BuiltinCommand* find(std::string_view program) const;

 private:
  std::map<std::string, BuiltinCommand> commands_;
};

}  // namespace kobrix
