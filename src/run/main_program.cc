// Stand-in until the run sequence and the host platform are wired up.
#include "run/main_program.h"

#include <cstdio>

namespace kobrix {
int main_program(int, char**) {
  std::fputs("kobrix: not built yet\n", stderr);
  return 1;
}
}  // namespace kobrix
