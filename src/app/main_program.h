// The host command line (--drive, --help, --version, the configuration tail),
// the real platform, and the run.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace kobrix {

struct ProgramArgs {
  std::map<char, std::string> drives;    // upper-case letter -> host directory (absolute)
  std::string tail;                      // the other words, joined by one blank
  std::vector<std::string> allow_empty;  // --allow-empty directories, as given
  bool help = false;
  bool version = false;
};

// Parses the words after the program name. Words that begin with "-" are
// options until a word "--" (-h is --help, -V and -v are --version; any other
// is an unknown option); every other word belongs to the configuration tail. A --drive needs an
// existing directory and may name a drive once. False, with `error` set, for a bad command line.
bool parse_program_args(const std::vector<std::string>& words, ProgramArgs& args,
                        std::string& error);

int main_program(int argc, char** argv);

}  // namespace kobrix
