// Entry point: parses the host command line and hands over to the run.
#include "app/main_program.h"

int main(int argc, char** argv) {
  return kobrix::main_program(argc, argv);
}
