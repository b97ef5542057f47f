/*
 * Tests HostTerminal on a pipe: a descriptor that is not a terminal gives a plain, uncoloured
 * terminal whose text reaches the reader only on flush or destruction, and writing after the
 * reader has closed leaves the process running.
 */
#include "platform/host_terminal.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace kobrix {
namespace {

TEST(HostTerminalTest, APipeIsPlainAndGetsTheTextOnFlush) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    HostTerminal terminal(fds[1]);
    EXPECT_FALSE(terminal.interactive());
    EXPECT_FALSE(terminal.colour());
    terminal.write("Elapsed ");
    terminal.write("Time\n");
    terminal.flush();
    char buffer[64];
    // Both writes sat in one buffer and went out in a single flush, so one read gets them joined.
    ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, got > 0 ? got : 0), "Elapsed Time\n");
    terminal.write("rest\n");
  }
  ::close(fds[1]);
  char buffer[64];
  ssize_t got = ::read(fds[0], buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, got > 0 ? got : 0), "rest\n");  // flushed when destroyed
  ::close(fds[0]);
}

TEST(HostTerminalTest, AClosedReaderDoesNotStopTheProgram) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ::close(fds[0]);
  HostTerminal terminal(fds[1]);
  terminal.write("nobody reads this\n");
  // Without SIGPIPE ignored by the constructor, this write to a pipe with no reader would end the
  // test process.
  terminal.flush();
  ::close(fds[1]);
  SUCCEED();
}

}  // namespace
}  // namespace kobrix
