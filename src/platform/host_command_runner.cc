/*
 * Runs a parsed command line either as a registered built-in, called in this process with the file
 * system, its arguments and the current directory, or as a host program found by find_program and
 * started with posix_spawn. Before the spawn, host_word maps DOS-looking argument words to host
 * paths through the FileSystem, and the redirections and current directory are mapped the same
 * way. File actions open the redirections, silence stderr and change directory in the child only,
 * and spawn attributes reset its signals. Each run stores its status in last_status_ before
 * returning a DOS result code.
 */
#include "platform/host_command_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/dos_names.h"

// The child receives this process's environment unchanged.
extern char** environ;

namespace kobrix {
namespace {

// A word that starts with a letter and a colon, such as "D:" or "c:X".
bool is_drive_word(const std::string& word) {
  return word.size() >= 2 && word[1] == ':' &&
         ((word[0] >= 'A' && word[0] <= 'Z') || (word[0] >= 'a' && word[0] <= 'z'));
}

// A regular file that this process may execute; a directory on PATH named like the program is
// skipped.
bool is_executable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

HostCommandRunner::HostCommandRunner(FileSystem& fs, BuiltinRegistry builtins)
    : fs_(fs), builtins_(std::move(builtins)) {}

// Words with no backslash and no drive prefix, such as "/30:2", pass unchanged; a DOS path that
// the file system cannot map stays as written.
std::string HostCommandRunner::host_word(const std::string& word) {
  if (word.find('\\') == std::string::npos && !is_drive_word(word)) return word;
  std::string host = fs_.host_path(word);
  return host.empty() ? word : host;
}

std::string HostCommandRunner::find_program(const std::string& program) {
  // A name with a separator or a drive is not searched for: backslash and drive names are mapped,
  // a "/" path is tried as written, and an empty result means it cannot run.
  if (program.find_first_of("\\/") != std::string::npos || is_drive_word(program)) {
    std::string host = program.find('\\') != std::string::npos || is_drive_word(program)
                           ? fs_.host_path(program)
                           : program;
    return is_executable(host) ? host : std::string();
  }
  const char* env = std::getenv("PATH");
  std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  // The whole PATH is tried for the name as written before the lower-case name, so "CAT" finds a
  // program named cat only on the second pass.
  for (const std::string& name : {program, lower(program)}) {
    size_t start = 0;
    // Using <= lets a trailing colon yield one more, empty entry, which stands for the working
    // directory: "/bin:" tries /bin and then ".".
    while (start <= path.size()) {
      size_t end = path.find(':', start);
      if (end == std::string::npos) end = path.size();
      std::string dir = path.substr(start, end - start);
      std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
      if (is_executable(candidate)) return candidate;
      start = end + 1;
    }
  }
  return {};
}

bool HostCommandRunner::can_find(std::string_view program) {
  if (program.empty()) return false;
  return builtins_.find(program) != nullptr || !find_program(std::string(program)).empty();
}

int HostCommandRunner::run(std::string_view command_line, const CommandOptions& options) {
  int status_code = -1;
  CommandLine command = parse_command_line(command_line);
  if (command.program.empty()) {
    last_status_ = -1;
    return kFileNotFound;
  }

  // A built-in is tried before any host program of that name.
  if (const BuiltinCommand* builtin = builtins_.find(command.program)) {
    // The redirection target is created as the command interpreter would;
    // the built-ins themselves write nothing to it.
    if (!command.output.empty() && !is_null_device(command.output) && !command.append_output) {
      // Only a ">" target is truncated; ">>" or NUL leaves the file alone.
      write_whole_file(fs_, command.output, "");
    }
    status_code = (*builtin)(fs_, command.arguments, options.current_directory);
    last_status_ = status_code;
    return status_code;
  }

  std::string program = find_program(command.program);
  if (program.empty()) {
    last_status_ = -1;
    return kFileNotFound;
  }
  std::vector<std::string> words = {program};
  // argv[0] is the host path found; the later words are mapped one by one.
  for (const std::string& argument : command.arguments) words.push_back(host_word(argument));
  std::vector<char*> argv;
  // argv points into words, which stays unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A name that cannot be mapped gives an empty path; the checks below then leave ok false and
  // nothing is spawned.
  std::string input = command.input.empty()           ? std::string()
                      : is_null_device(command.input) ? std::string("/dev/null")
                                                      : fs_.host_path(command.input);
  std::string output = command.output.empty()           ? std::string()
                       : is_null_device(command.output) ? std::string("/dev/null")
                                                        : fs_.host_path(command.output);
  std::string directory =
      options.current_directory.empty() ? std::string() : fs_.host_path(options.current_directory);
  bool ok = true;
  if (!command.input.empty()) {
    ok = ok && !input.empty() &&
         posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0) == 0;
  }
  if (!command.output.empty()) {
    // New output files get mode 0666 less the umask.
    int flags = O_WRONLY | O_CREAT | (command.append_output ? O_APPEND : O_TRUNC);
    ok = ok && !output.empty() &&
         posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), flags, 0666) == 0;
  }
  // stderr goes to /dev/null unless the caller asks for errors.
  if (!options.show_errors) {
    ok = ok && posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
  }
  if (!directory.empty()) {
    // Only the child changes directory; this process's working directory, which relative DOS names
    // resolve against, stays as it was.
    ok = ok && posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) == 0;
  }
  // The child starts with default signal handling and nothing blocked,
  // whatever this process has set up for itself.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  if (ok &&
      ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) == 0) {
    int status = 0;
    // Waits again when a signal interrupts waitpid.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its code; a signal gives 128 plus its number, so signal 9 gives 137.
    status_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  last_status_ = status_code;
  // Any started program gives kOk, whatever it exits with; only a failed start, with status_code
  // still -1, gives kGeneralFailure.
  return status_code < 0 ? kGeneralFailure : kOk;
}

}  // namespace kobrix
