// The host command line (--drive, --help, --version, the configuration tail),
// the real platform, and the run.
#pragma once

namespace kobrix {
int main_program(int argc, char** argv);
}  // namespace kobrix
