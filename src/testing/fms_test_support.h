// Test support for the FMS steps: a run on fakes with one FMS file
// C:\BBS\DIR1.DIR, the FFS work file C:\BBS\FIDX.WRK and location 1
// C:\FILES\, and builders for work records and FMS lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/run.h"
#include "ffs/ffs_records.h"
#include "fms/fms_dates.h"
#include "fms/fms_format.h"
#include "fms/process_files.h"
#include "platform/text.h"
#include "testing/fake_clock.h"
#include "testing/fake_command_runner.h"
#include "testing/fake_file_system.h"
#include "testing/fake_keyboard.h"
#include "testing/fake_terminal.h"

namespace kobrix {

struct FmsFixture {
  FakeFileSystem fs;
  FakeCommandRunner runner{fs};
  FakeClock clock{DateTime{1995, 6, 15, 12, 0, 0}};
  FakeKeyboard keyboard;
  FakeTerminal terminal;
  Run run{Platform{fs, runner, clock, keyboard, terminal}};

  FmsFixture() {
    run.configure().NAMEFILE = "C:\\BBS\\FIDX.DEF";
    run.configure().FMSFILE = {"C:\\BBS\\DIR1.DIR"};
    run.ffs.work_file = "C:\\BBS\\FIDX.WRK";
    run.locations = {"C:\\FILES\\"};
  }

  // A work record: location 0 stands for a placeholder (blank location).
  std::string work(std::string_view name, uint32_t location, std::string_view size,
                   std::string_view date, std::string_view number = "001") {
    RecordLayout layout = record_layout(run.settings);
    std::string name_part = fit(name, 12) + (location ? location_field(location) : "    ");
    std::string record =
        make_work_record(layout, fit(name_part, layout.name_part()), size, date, 'F');
    record.replace(layout.fms_number_offset(), 3, number);
    return record;
  }

  // An FMS main line in the given widths.
  static std::string line(std::string_view name, std::string_view size, std::string_view date,
                          std::string_view description, std::string_view category,
                          size_t width = 46) {
    return fit(name, 13) + size_field(size) + " " + std::string(date) + "  " +
           fit(description, width) + fit(category, 3);
  }

  void write_lines(std::string_view file, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    fs.add_file(file, text);
  }
  std::vector<std::string> read_lines(std::string_view file) {
    std::vector<std::string> lines;
    std::string text = fs.contents(file);
    for (size_t pos = 0; pos < text.size();) {
      size_t end = text.find("\r\n", pos);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(pos, end - pos));
      pos = end + 2;
    }
    return lines;
  }
};

}  // namespace kobrix
