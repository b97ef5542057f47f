#include "fms/write_fms_file.h"

#include <gtest/gtest.h>

#include "fms/fms_records.h"
#include "testing/fms_test_support.h"

namespace kobrix {
namespace {

class WriteFmsFileTest : public ::testing::Test, public FmsFixture {
 protected:
  void SetUp() override {
    run.fms = fms_names(run, "C:\\BBS\\DIR1.DIR");
    file.name = "C:\\BBS\\DIR1.DIR";
    file.line_length = 82;
    file.has_old = true;
    a = line("A.ZIP", "1", "05-01-95", "Entry A", "001");
    b = line("B.ZIP", "2", "05-02-95", "Entry B", "001");
    x.clear();
    for (int i = 1; i <= 3; ++i) x.push_back(fit("  x" + std::to_string(i), 79) + "  .");
    // The .EXT file: an old block of A that is no longer referenced, then
    // A's block with three lines, then B's block with one.
    std::string ext = make_ext_record(a, 1) + make_ext_record(fit(" stale", 82), 0);
    ext += make_ext_record(a, 3);
    for (const auto& l : x) ext += make_ext_record(l, 0);
    ext += make_ext_record(b, 7) + make_ext_record(x[0], 0);
    fs.add_file(run.fms.ext, ext);
    fs.add_file(run.fms.wrk, make_srt_record(a, 3, 3) + make_srt_record(b, 1, 7));
    fs.add_file(run.fms.srt, "");
  }
  FmsFile file;
  std::string a, b;
  std::vector<std::string> x;
};

TEST_F(WriteFmsFileTest, ExtendedLinesByLayoutAndLimit) {
  struct Case {
    const char* format;
    int max_lines;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"", 10, {x[2], x[1], x[0], a, x[0], b}},
      {"", 2, {x[1], x[0], a, x[0], b}},
      {"", 0, {a, b}},
      {"\\FMS TOP", 2, {a, x[0], x[1], b, x[0]}},
  };
  for (const auto& c : cases) {
    SetUp();
    run.fms_format = c.format;
    run.configure().MAXEXTENDEDLINES = c.max_lines;
    write_fms_file(run, file);
    EXPECT_EQ(read_lines(file.name), c.expected) << c.format << c.max_lines;
    EXPECT_FALSE(fs.has_file(run.fms.wrk));
    EXPECT_FALSE(fs.has_file(run.fms.ext));
    EXPECT_FALSE(fs.has_file(run.fms.srt));
  }
}

TEST_F(WriteFmsFileTest, PointerFromAnOldBlockFindsTheEntrysFirstBlockAfterIt) {
  // A pointer before the newest block reaches the first copy of the main
  // line after it: here the stale block, whose single line is then used.
  fs.add_file(run.fms.wrk, make_srt_record(a, 3, 1));
  write_fms_file(run, file);
  EXPECT_EQ(read_lines(file.name), (std::vector<std::string>{fit(" stale", 82), a}));
}

TEST_F(WriteFmsFileTest, RecutsToTheConfiguredWidthAndCarriesTheHeader) {
  run.configure().FMSDESCLEN = 50;
  file.header = "\\FMS TOP";
  run.fms_format = file.header;
  run.configure().MAXEXTENDEDLINES = 1;
  write_fms_file(run, file);
  EXPECT_EQ(
      read_lines(file.name),
      (std::vector<std::string>{
          fit("\\FMS TOP", 83) + "  .", line("A.ZIP", "1", "05-01-95", "Entry A", "001", 50),
          // the old category columns move into the description
          fit("  x1", 79) + "  . " + "  .", line("B.ZIP", "2", "05-02-95", "Entry B", "001", 50),
          fit("  x1", 79) + "  . " + "  ."}));
  // Without .EXT records the entries are copied on the plain path.
  SetUp();
  fs.add_file(run.fms.ext, "");
  run.configure().FMSDESCLEN = 5;
  write_fms_file(run, file);
  EXPECT_EQ(read_lines(file.name),
            (std::vector<std::string>{fit("\\FMS TOP", 38) + "  .",
                                      line("A.ZIP", "1", "05-01-95", "Entry", "001", 5),
                                      line("B.ZIP", "2", "05-02-95", "Entry", "001", 5)}));
  EXPECT_NE(terminal.output.find("Total Files"), std::string::npos);
}

}  // namespace
}  // namespace kobrix
