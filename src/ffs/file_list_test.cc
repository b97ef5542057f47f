/*
 * Table-driven tests for classify_list_line, using "DIRECTORY OF" as DIRSTRING. They cover
 * directory lines in any case, with masks, memos and empty text; skipped lines; short and long
 * entries; and bytes outside ASCII. Each case states the expected kind, directory, move flag and
 * name.
 */
#include "ffs/file_list.h"

#include <gtest/gtest.h>

namespace kobrix {
namespace {

using Kind = ListLine::Kind;

struct LineCase {
  const char* line;
  Kind kind;
  const char* directory;
  bool moves;
  const char* name;
};

TEST(FileList, ClassifiesEveryLineForm) {
  // "UTIL         <DIR>" has a blank in column 9 of its 12, so it gets no extension. "C:\A\B.ZIP
  // 5" has its first blank at index 10, which makes it a short form: the directory stays on the
  // entry and does not move. "VERYLONGNAME.ZIP" has no blank and no directory, so nothing moves.
  const LineCase cases[] = {
      // Directory lines: DIRSTRING after blanks only, any case.
      {" Directory of C:\\FILES", Kind::kDirectory, "C:\\FILES\\", false, ""},
      {"DIRECTORY OF c:\\files\\*.zip", Kind::kDirectory, "C:\\FILES\\", false, ""},
      {"DIRECTORY OF c:\\files", Kind::kDirectory, "c:\\files\\", false, ""},
      {"directory of C:\\", Kind::kDirectory, "C:\\", false, ""},
      {"Directory of M! CD-ROM 3", Kind::kDirectory, "M! CD-ROM 3", false, ""},
      {"Directory of  ", Kind::kDirectory, "", false, ""},
      {"X Directory of C:\\FILES", Kind::kEntry, "", false, "X"},
      // Skipped lines.
      {"", Kind::kSkipped, "", false, ""},
      {"  README   TXT", Kind::kSkipped, "", false, ""},
      {". <DIR>", Kind::kSkipped, "", false, ""},
      // Short forms.
      {"README   TXT     1234 01-03-95", Kind::kEntry, "", false, "README.TXT"},
      {"readme   c       1234", Kind::kEntry, "", false, "README.C"},
      {"TOOLS.EXE  1234", Kind::kEntry, "", false, "TOOLS.EXE"},
      {"UTIL         <DIR>", Kind::kEntry, "", false, "UTIL"},
      {"C:\\A\\B.ZIP 5", Kind::kEntry, "C:\\A\\", false, "B.ZIP"},
      // Long forms.
      {"c:\\util\\long_name.zip 5", Kind::kEntry, "C:\\UTIL\\", true, "LONG_NAME.ZIP"},
      {"VERYLONGNAME.ZIP", Kind::kEntry, "", false, "VERYLONGNAME.ZIP"},
      {"A_NAME_OF_13C 77", Kind::kEntry, "", false, "A_NAME_OF_13C"},
      {"\xff\x01\x80 binary", Kind::kEntry, "", false, "\xff\x01\x80"},
  };
  for (const LineCase& c : cases) {
    // DIRSTRING is passed in upper case, because it is searched for in the upper-cased line.
    ListLine got = classify_list_line(c.line, "DIRECTORY OF");
    EXPECT_EQ(got.kind, c.kind) << c.line;
    EXPECT_EQ(got.directory, c.directory) << c.line;
    EXPECT_EQ(got.moves_list_directory, c.moves) << c.line;
    EXPECT_EQ(got.name, c.name) << c.line;
  }
}

TEST(FileList, EmptyDirstringMakesNoDirectoryLines) {
  // With an empty DIRSTRING no search is made, so every line that is not skipped is an entry.
  EXPECT_EQ(classify_list_line("FOO.ZIP", "").kind, Kind::kEntry);
}

}  // namespace
}  // namespace kobrix
