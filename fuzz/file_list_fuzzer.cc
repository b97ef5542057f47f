// The file-list reader: the input's first line is DIRSTRING, the rest a
// FILEDIR list, indexed (scan, sort, name and tab files) on a board in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "platform/text.h"
#include "testing/index_test_fixture.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::as_text(data, size);
  std::string dirstring = upper(fuzz::take_line(input));

  IndexBoard board;
  board.fs.add_file("C:\\BBS\\LIST.TXT", std::string(input));
  board.fs.add_file("C:\\FILES\\A.ZIP", "a");
  Settings& settings = board.run().configure();
  settings.DIRSTRING = dirstring;
  settings.FILEDIR = {"C:\\BBS\\LIST.TXT"};
  settings.CDROMDRIVE = {"D"};
  try {
    board.run_index();
  } catch (const RunStop& stop) {
    board.run().complete_stop(stop);
  }
  return 0;
}
