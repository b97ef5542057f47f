/*
 * Turns the host command line into ProgramArgs, then prints the usage or the version, or builds
 * the host platform and hands the run the configuration tail and the --allow-empty list. The
 * platform is a file system using the drive map, a command runner with the qsort and archive
 * builtins, a clock, a terminal and a keyboard. A parse error prints its message and the usage on
 * standard error and returns 2 before anything is read or written. Otherwise run_kobrix's result
 * becomes the exit code.
 */
#include "app/main_program.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include "app/run_sequence.h"
#include "commands/archive_commands.h"
#include "commands/qsort.h"
#include "core/version.h"
#include "platform/command_runner.h"
#include "platform/host_clock.h"
#include "platform/host_command_runner.h"
#include "platform/host_file_system.h"
#include "platform/host_keyboard.h"
#include "platform/host_terminal.h"

namespace kobrix {
namespace {

// Also printed after every command-line error, on standard error.
constexpr std::string_view kUsage =
    "usage: kobrix [--drive X=HOSTDIR]... [--allow-empty DIR]... [-h|--help]\n"
    "              [-V|--version] [CONFIG]\n"
    "\n"
    "Rebuilds the file-search index and the file-directory listings of the board\n"
    "as the configuration file CONFIG (default KOBRIX.CFG) says.\n"
    "\n"
    "  --drive X=HOSTDIR  map the DOS drive letter X to the host directory HOSTDIR\n"
    "                     (repeatable; without any, drive C is the host root /)\n"
    "  --allow-empty DIR  let the DOS directory DIR (and those below it) go empty\n"
    "                     although it held files at the last run (repeatable)\n"
    "  -h, --help         show this text\n"
    "  -V, -v, --version  show the version\n"
    "  --                 the words after it belong to CONFIG\n"
    "\n"
    "Exit codes:\n"
    "  0    done, or the scan found no file (\"No Files to Process!\")\n"
    "  1    a host failure (a write, a read or a sort that failed, a full disk,\n"
    "       a directory that cannot be listed; backups restored), an FMS directory\n"
    "       file with a line of the wrong length (put back from its backup), a\n"
    "       put-back that failed (kept in the run file), another run on the same\n"
    "       files or an area that went empty (nothing changed)\n"
    "  2    a bad command line (nothing read or written)\n"
    "  255  the configuration file cannot be opened (nothing changed), or the\n"
    "       run was stopped by Esc, SIGINT, SIGTERM or SIGHUP (backups restored)\n";

// Parses "X=HOSTDIR" into the drive map; false with a message when bad.
bool add_drive(std::string_view value, std::map<char, std::string>& drives, std::string& error) {
  // Rejects "C" (too short), "CC=dir" (second character not "=") and "1=dir" (not a letter). The
  // unsigned char cast keeps isalpha defined for bytes above 127.
  if (value.size() < 3 || value[1] != '=' || !std::isalpha(static_cast<unsigned char>(value[0]))) {
    error = "bad --drive value '" + std::string(value) + "' (expected X=HOSTDIR)";
    return false;
  }
  // Upper-cased so that "c=" and "C=" name the same drive for the duplicate check below.
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  std::error_code ec;
  // canonical needs the path to exist and returns it absolute, with symlinks and dot parts
  // resolved. The test shows that "dir/" and "dir" give the same string.
  std::filesystem::path dir = std::filesystem::canonical(std::string(value.substr(2)), ec);
  // A path that exists but is not a directory also fails here.
  if (ec || !std::filesystem::is_directory(dir, ec)) {
    error = "--drive " + std::string(1, letter) + ": " + std::string(value.substr(2)) +
            " is not a directory";
    return false;
  }
  if (drives.count(letter) != 0) {
    error = "drive " + std::string(1, letter) + " is mapped twice";
    return false;
  }
  drives[letter] = dir.string();
  return true;
}

}  // namespace

bool parse_program_args(const std::vector<std::string>& words, ProgramArgs& args,
                        std::string& error) {
  bool options_done = false;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    // Any word starting with "-" is an option until "--", even after tail words: "my.cfg -odd.cfg"
    // fails, and a lone "-" is an unknown option.
    if (!options_done && word.substr(0, 1) == "-") {
      if (word == "--") {
        options_done = true;
      } else if (word == "--help" || word == "-h") {
        args.help = true;
      } else if (word == "--version" || word == "-V" || word == "-v") {
        args.version = true;
      } else if (word == "--drive") {
        if (i + 1 >= words.size()) {
          error = "--drive needs a value X=HOSTDIR";
          return false;
        }
        // ++i consumes the value so it is not read again as a tail word.
        if (!add_drive(words[++i], args.drives, error)) return false;
      } else if (word.substr(0, 8) == "--drive=") {
        if (!add_drive(word.substr(8), args.drives, error)) return false;
      } else if (word == "--allow-empty") {
        // An empty value is refused. The directory is not checked for existence and is stored as
        // given.
        if (i + 1 >= words.size() || words[i + 1].empty()) {
          error = "--allow-empty needs a directory";
          return false;
        }
        args.allow_empty.push_back(words[++i]);
      } else if (word.substr(0, 14) == "--allow-empty=" && word.size() > 14) {
        args.allow_empty.emplace_back(word.substr(14));
      } else {
        error = "unknown option " + std::string(word);
        return false;
      }
      continue;
    }
    // Tail words, including those after "--", are joined by one blank: "my", "cfg", "-odd.cfg"
    // gives "my cfg -odd.cfg".
    if (!args.tail.empty()) args.tail += ' ';
    args.tail += word;
  }
  return true;
}

int main_program(int argc, char** argv) {
  ProgramArgs args;
  std::string error;
  if (!parse_program_args(std::vector<std::string>(argv + 1, argv + argc), args, error)) {
    // The precision argument prints the string_view, which need not end in a NUL.
    std::fprintf(stderr, "kobrix: %s\n%.*s", error.c_str(), static_cast<int>(kUsage.size()),
                 kUsage.data());
    return 2;
  }
  // Checked before version, so a line with both prints only the usage. Parsing has already run to
  // the end, so a bad word later on still gives exit code 2.
  if (args.help) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  if (args.version) {
    // As the banner gives it, then the full number of the build.
    std::printf("%.*s\nkobrix %.*s\n", static_cast<int>(kBannerLine.size()), kBannerLine.data(),
                static_cast<int>(kVersion.size()), kVersion.data());
    return 0;
  }

  // The host objects live on this frame for the whole run. The builtins are registered before the
  // command runner that receives them is built.
  HostFileSystem fs(args.drives);
  BuiltinRegistry builtins;
  register_qsort(builtins);
  register_archive_commands(builtins);
  HostCommandRunner runner(fs, builtins);
  HostClock clock;
  HostTerminal terminal;
  HostKeyboard keyboard;
  return run_kobrix(Platform{fs, runner, clock, keyboard, terminal}, args.tail, args.allow_empty);
}

}  // namespace kobrix
