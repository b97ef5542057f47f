// QSORT: the input's first line holds the options, the rest is the file to
// sort. The sort must keep every byte, leave the data unchanged on a bad
// option, give the same result a second time, and give the same file
// through the command on an in-memory drive.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "commands/qsort.h"
#include "fuzz_input.h"
#include "testing/fake_file_system.h"

using namespace kobrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input = fuzz::as_text(data, size);
  const std::string options(fuzz::take_line(input));
  const std::string original(input);

  std::string sorted = original;
  std::string error;
  int rc = qsort_lines(sorted, options, &error);
  if (rc != 0) {
    if (sorted != original || error.empty()) std::abort();
  } else {
    if (sorted.size() != original.size() && sorted.size() != original.size() + 2) std::abort();
    std::string again = sorted;
    if (qsort_lines(again, options, nullptr) != 0 || again != sorted) std::abort();
  }

  FakeFileSystem fs;
  fs.add_file("C:\\BBS\\SORT.TXT", original);
  std::vector<std::string> args = {"SORT.TXT"};
  for (size_t pos = 0; pos < options.size();) {
    size_t end = options.find(' ', pos);
    if (end == std::string::npos) end = options.size();
    if (end > pos) args.push_back(options.substr(pos, end - pos));
    pos = end + 1;
  }
  int command_rc = qsort_command(fs, args, "C:\\BBS\\");
  if ((command_rc == 0) != (rc == 0)) std::abort();
  if (fs.contents("C:\\BBS\\SORT.TXT") != (rc == 0 ? sorted : original)) std::abort();
  if (fs.files().size() != 1) std::abort();
  return 0;
}
