/*
 * Checks the console's layout rules with FakeTerminal and FakeClock. A table of cases compares
 * finished and open lines in plain mode; further tests compare plain and terminal output, the
 * progress indicator, exact escape output, frame throttling of a fast counter and code page 437
 * conversion. FakeTerminal's first argument selects interactive mode and the second colour, as the
 * expected outputs show.
 */
#include "core/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/screens.h"
#include "testing/fake_clock.h"
#include "testing/fake_terminal.h"

namespace kobrix {
namespace {

// The expected lines are the history followed by current_line, which is "" when nothing is open.
struct ConsoleCase {
  const char* name;
  std::function<void(Console&)> draw;
  std::vector<std::string> lines;  // lines finished, then the open line
};

class ConsoleRulesTest : public testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleRulesTest, LinesReadAsOnTheScreen) {
  FakeTerminal terminal(false, false);
  FakeClock clock;
  Console console(terminal, clock);
  GetParam().draw(console);
  std::vector<std::string> lines = console.history();
  lines.push_back(console.current_line());
  EXPECT_EQ(lines, GetParam().lines);
}

const std::string k80(80, 'x');

INSTANTIATE_TEST_SUITE_P(Writing, ConsoleRulesTest,
                         testing::Values(ConsoleCase{"TextThatDoesNotFitStartsANewLine",
                                                     [](Console& c) {
                                                       // The cursor ends at column 21, and the trailing
                                                       // blank is dropped from the finished line.
                                                       c.write("Processing FileSpec ");
                                                       c.set_column(75);
                                                       // At column 75 only 6 cells remain for 11
                                                       // characters, so the text starts a new line.
                                                       c.write("Files Found");
                                                     },
                                                     {"Processing FileSpec", "Files Found"}},
                                         ConsoleCase{"TextThatFitsExactlyStaysOnTheLine",
                                                     [](Console& c) {
                                                       c.set_column(70);
                                                       // Columns 70 to 79 take the ten characters, leaving
                                                       // the cursor at 80 with one cell of room, too little
                                                       // for "next".
                                                       c.write("0123456789");
                                                       c.write("next");
                                                     },
                                                     {std::string(69, ' ') + "0123456789", "next"}},
                                         ConsoleCase{"LongTextAtColumnOneWrapsAt80",
                                                     [](Console& c) { c.write(k80 + "yz"); },
                                                     {k80, "yz"}},
                                         ConsoleCase{"FullLineThenLineEndLeavesAnEmptyLine",
                                                     [](Console& c) {
                                                       // The 80 characters put the column at 81, which ends
                                                       // the line inside write; write_line then ends a
                                                       // second, empty line.
                                                       c.write_line(k80);
                                                       c.write("a");
                                                     },
                                                     {k80, "", "a"}},
                                         ConsoleCase{"CounterOverwritesAtItsColumn",
                                                     [](Console& c) {
                                                       c.write("Files");
                                                       for (int n : {8, 9, 10}) {
                                                         c.set_column(50);
                                                         // " 8 " and " 9 " take columns 50-52; " 10 " takes
                                                         // 50-53.
                                                         c.write_number(n);
                                                       }
                                                       c.set_column(50);
                                                       // "-7 " covers only 50-52, so column 53 keeps the
                                                       // blank of " 10 " and stripping leaves "-7" at the
                                                       // end.
                                                       c.write_number(-7);
                                                     },
                                                     {"Files" + std::string(44, ' ') + "-7"}},
                                         ConsoleCase{"BlankLinesMidLineFinishTheLineFirst",
                                                     [](Console& c) {
                                                       c.write("Scanning ");
                                                       // The first of the two ends "Scanning", the second
                                                       // adds an empty line; blank_lines(0) then does
                                                       // nothing.
                                                       c.blank_lines(2);
                                                       c.blank_lines(1);
                                                       c.blank_lines(0);
                                                       c.write("x");
                                                     },
                                                     {"Scanning", "", "", "x"}},
                                         ConsoleCase{"LineClearedToBlanksThenRewritten",
                                                     [](Console& c) {
                                                       c.write("Scanning  --");
                                                       c.set_column(1);
                                                       c.write(std::string(79, ' '));
                                                       c.set_column(1);
                                                       // "Configuration" overwrites columns 1-13 of the 79
                                                       // blanks and write_line ends the line, leaving an
                                                       // empty current line.
                                                       c.write_line("Configuration");
                                                     },
                                                     {"Configuration", ""}}),
                         [](const testing::TestParamInfo<ConsoleCase>& param) {
                           // The case name becomes the test name suffix, so it must hold only
                           // letters, digits and underscores.
                           return param.param.name;
                         });

// A result word leaves its line open: what follows starts a new line only when
// it does not fit, or when a blank-lines step finishes the line. The same in
// plain mode and on a terminal.
TEST(ConsoleTest, ResultWordLeavesTheLineOpen) {
  // Leaves the line open after the result word, which starts at column 56 after a FileSpec heading
  // and at 53 otherwise.
  auto result_line = [](Console& c, std::string_view heading, std::string_view word) {
    c.write(heading);
    c.set_column(50);
    c.write_number(7);
    c.set_column(heading.starts_with("Processing FileSpec") ? 56 : 53);
    c.write(word);
  };
  struct Case {
    const char* name;
    std::function<void(Console&)> draw;
    std::string plain;  // plain mode's output
  };
  // The 32-character heading plus 18 blanks fills columns 1-50, so the 7 lands in column 51 and
  // "Files Found" starts at 56 after four blanks.
  const std::string found =
      "Processing FileSpec C:\\FILES\\*.*" + std::string(18, ' ') + "7    Files Found";
  // The 24-character heading plus 26 blanks also fills 50 columns; "Files Processed" takes columns
  // 53-67.
  const std::string processed =
      "Processing FILE UTIL.PAK" + std::string(26, ' ') + "7 Files Processed";
  const Case cases[] = {
      {"then blank lines",
       [&](Console& c) {
         result_line(c, "Processing FileSpec C:\\FILES\\*.*", "Files Found");
         c.blank_lines(1);  // finishes the open line
         c.blank_lines(1);
         c.write_line("Sorting");
       },
       found + "\n\nSorting\n"},
      {"then a heading that fits",
       [&](Console& c) {
         result_line(c, "Processing FILE UTIL.PAK", "Files Processed");
         // From column 68, "Extending " fits (room 13) and ends at 77, but the 15-character path
         // does not fit the 3 remaining cells.
         c.write("Extending ");
         c.write("C:\\BBS\\DIR1.DIR");
         c.write_line();
       },
       processed + "Extending\nC:\\BBS\\DIR1.DIR\n"},
      {"then a heading that does not fit",
       [&](Console& c) {
         result_line(c, "Processing FileSpec C:\\FILES\\*.*", "Files Found");
         // After "Files Found" the cursor is at 67 with room 14, so the 20-character heading
         // starts a new line.
         c.write("Processing FileSpec ");
         c.write("C:\\MORE\\*.*");
         c.write_line();
       },
       found + "\nProcessing FileSpec C:\\MORE\\*.*\n"},
  };
  for (const Case& test : cases) {
    FakeTerminal plain(false, false);
    FakeTerminal screen(true, false);
    FakeClock clock;
    {
      // Both consoles are destroyed at the end of this block, so their finish calls have flushed
      // all output before it is checked.
      Console plain_console(plain, clock);
      Console screen_console(screen, clock);
      test.draw(plain_console);
      test.draw(screen_console);
      EXPECT_EQ(plain_console.history(), screen_console.history()) << test.name;
    }
    EXPECT_EQ(plain.output, test.plain) << test.name;
    // On the terminal the same lines end in the same places.
    std::string shown;
    // Carriage returns come from CR LF and from colourless cursor moves, so they are dropped and
    // only line ends are compared.
    for (char ch : screen.output) {
      if (ch != '\r') shown += ch;
    }
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'),
              std::count(test.plain.begin(), test.plain.end(), '\n'))
        << test.name;
  }
}

TEST(ConsoleTest, ProgressIndicatorDrawsEveryFourthStepAndRestartsAtColumn10) {
  FakeTerminal terminal(false, false);
  FakeClock clock;
  Console console(terminal, clock);
  console.set_column(10);
  for (int i = 0; i < 3; ++i) console.progress_step();
  // Three calls draw nothing, and the blanks of the line are stripped.
  EXPECT_EQ(console.current_line(), "");
  console.progress_step();
  console.progress_step();
  EXPECT_EQ(console.current_line(), std::string(9, ' ') + "\u2500");
  // 68 marks fill columns 10-77; the 69th, in column 78, clears the line.
  for (int i = 0; i < 4 * 68 - 5; ++i) console.progress_step();
  std::string marks;
  for (int i = 0; i < 68; ++i) marks += "\u2500";
  EXPECT_EQ(console.current_line(), std::string(9, ' ') + marks);
  // The 69th mark goes to column 78, leaving the cursor at 79 and triggering the clear back to
  // column 10.
  for (int i = 0; i < 4; ++i) console.progress_step();
  EXPECT_EQ(console.current_line(), "");
  EXPECT_EQ(console.column(), 10);
  // The clearing blanks end at column 78, so no line has ended.
  EXPECT_TRUE(console.history().empty());
}

TEST(ConsoleTest, PlainModeWritesFinalLinesInUtf8WithoutEscapesOrPauses) {
  FakeTerminal terminal(false, true);
  FakeClock clock;
  {
    Console console(terminal, clock);
    show_banner_and_splash(console);
    console.blank_lines(2);
    console.set_colour(kYellow);
    console.write("Count");
    console.set_column(50);
    // " 12 " overwrites " 1 ", and plain mode writes only the final text when the line ends.
    console.write_number(1);
    console.set_column(50);
    console.write_number(12);
    console.blank_lines(1);
    closing_animation(console);
  }  // the open line is written when the console ends
  EXPECT_EQ(terminal.output,
            "KOBRIX v3.0 * TEVO FMS/FFS Manager\n"
            "\n"
            " \u2261TEVO\u2261" +
                std::string(63, ' ') + " \u2261VEXA\u2261\n" + "\n" + "Count" +
                std::string(44, ' ') + " 12\n" + " \u2261All Done!\u2261\n");
  EXPECT_EQ(clock.pauses, 0);
}

TEST(ConsoleTest, TerminalModeRendersColoursColumnsAndPauses) {
  FakeTerminal terminal(true, true);
  FakeClock clock;
  Console console(terminal, clock);
  console.set_colour(kBrown);
  // Brown on black gives 30 + kAnsiColour[6] = 33 and 40 + kAnsiColour[0] = 40.
  console.write("Sorting ");
  console.set_colour(kBlinkWhite, kRed);
  console.set_column(12);
  console.write("\xCD");
  // The pause draws "Sorting " in brown, skips unwritten columns 9-11 with a column-12 move, then
  // sets the blinking colours and draws the glyph.
  console.pause(100);
  // The shown background is red, so new_line resets the attributes before CR LF and finish finds
  // none left to reset.
  console.finish();
  EXPECT_EQ(terminal.output, "\x1b[0;33;40mSorting \x1b[12G\x1b[0;5;97;41m\u2550\x1b[0m\r\n");
  EXPECT_EQ(clock.pauses, 1);
}

TEST(ConsoleTest, TerminalWithoutColoursKeepsTheLayoutWithoutEscapes) {
  FakeTerminal terminal(true, false);
  FakeClock clock;
  Console console(terminal, clock);
  console.set_colour(kBrown);
  console.write("Files");
  console.set_column(8);
  console.write_number(3);
  console.finish();
  EXPECT_EQ(terminal.output.find('\x1b'), std::string::npos);
  // Columns 6-7 were never written, but without colour the frame prints them as blanks from the
  // line model.
  EXPECT_EQ(terminal.output, "Files   3 \r\n");
}

TEST(ConsoleTest, TerminalModeRedrawsACounterAtMostEveryFrameAndEndsWithItsLastValue) {
  for (bool colour : {true, false}) {
    FakeTerminal terminal(true, colour);
    FakeClock clock;
    Console console(terminal, clock);
    console.write("Files");
    for (int n = 1; n <= 1000; ++n) {  // one second of counting
      ++clock.ms;
      console.set_column(50);
      console.write_number(n);
    }
    console.set_column(1);
    console.write("Found");
    console.finish();
    // About 30 frame flushes in the simulated second, plus one from new_line and one from finish.
    EXPECT_LE(terminal.flushes, 1000 / kFrameMilliseconds + 2) << colour;
    EXPECT_LT(terminal.output.size(), 2000u) << colour;
    // With colour the last frame moves to column 1 for "Found" and skips unwritten cells with a
    // move to column 50; the black background defers the reset to finish. Without colour it
    // returns with CR and reprints the blanks.
    std::string tail = colour ? "\x1b[1GFound\x1b[50G 1000 \r\n\x1b[0m"
                              : "\rFound" + std::string(44, ' ') + " 1000 \r\n";
    EXPECT_EQ(terminal.output.substr(terminal.output.size() - tail.size()), tail) << colour;
    EXPECT_EQ(console.history().back(), "Found" + std::string(44, ' ') + " 1000") << colour;
  }
}

TEST(ConsoleTest, Cp437UpperHalfAndControlBytesBecomeGlyphs) {
  // Upper-half bytes and control bytes are both mapped to glyphs rather than passed through.
  EXPECT_EQ(cp437_to_utf8("\xC9\xCD\xBB\xBA\xB3\xC4\xF0\xC7\xB6\xC2\xC8\xBC\xCF"),
            "\u2554\u2550\u2557\u2551\u2502\u2500\u2261\u255F\u2562\u252C\u255A\u255D\u2567");
  EXPECT_EQ(cp437_to_utf8("\x80\xE1\xFF"), "\u00C7\u00DF\u00A0");
  EXPECT_EQ(cp437_to_utf8(std::string("\x1b\x07", 2)), "\u2190\u2022");
}

}  // namespace
}  // namespace kobrix
