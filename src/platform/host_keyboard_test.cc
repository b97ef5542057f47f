#include "platform/host_keyboard.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kobrix {
namespace {

TEST(HostKeyboardTest, KeysFromTerminalBytes) {
  struct Case {
    std::string bytes;
    std::vector<int> keys;
  };
  const Case cases[] = {
      {"\x1b", {27}},          {"a\x1b", {'a', 27}},
      {"\x1b\x1b", {27, 27}},  {"\x1b[A", {0}},  // cursor up
      {"\x1b[15~x", {0, 'x'}},                   // F5, then a key
      {"\x1bOP\x1b", {0, 27}},                   // F1, then Esc
      {"\x1b[1;5", {0}},                         // a cut-off sequence is dropped
      {"\xe9", {0xe9}},
  };
  for (const Case& c : cases) {
    std::string pending = c.bytes;
    std::vector<int> keys;
    for (int key; (key = HostKeyboard::take_key(pending)) != -1;) keys.push_back(key);
    EXPECT_EQ(keys, c.keys);
  }
}

TEST(HostKeyboardTest, StopSignalsReadAsEscOnce) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "\x1b", 1), 1);  // not a terminal: never read
  {
    HostKeyboard keyboard(fds[0]);
    EXPECT_EQ(keyboard.read_key(), -1);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
      ::raise(sig);
      EXPECT_EQ(keyboard.read_key(), kKeyEsc) << sig;
      EXPECT_EQ(keyboard.read_key(), -1) << sig;
    }
  }
  // The old handlers are back once the keyboard is gone.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace kobrix

namespace kobrix {
namespace {

// Runs `child` on the slave side of a new pseudo terminal (its controlling
// terminal, in the foreground), feeds it `input` once it reports ready, and
// tells whether the terminal was back in canonical echoing mode afterwards.
bool terminal_restored_after(void (*child)(), const char* input) {
  int master = -1;
  pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid < 0) return false;
  if (pid == 0) {
    child();
    ::_exit(3);
  }
  char ready = 0;
  while (::read(master, &ready, 1) == 1 && ready != '!') {
  }
  if (*input != '\0' && ::write(master, input, std::strlen(input)) < 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  struct termios after;
  bool restored = ::tcgetattr(master, &after) == 0 && (after.c_lflag & ICANON) != 0 &&
                  (after.c_lflag & ECHO) != 0;
  ::close(master);
  return restored;
}

void wait_for_esc_then_exit() {
  HostKeyboard keyboard;
  struct termios now;
  ::tcgetattr(0, &now);
  if ((now.c_lflag & ICANON) != 0) ::_exit(4);
  ::write(1, "!", 1);
  while (keyboard.read_key() != kKeyEsc) ::usleep(1000);
  std::exit(0);  // leaves without the destructor
}

void abort_in_key_mode() {
  HostKeyboard keyboard;
  ::write(1, "!", 1);
  std::abort();
}

TEST(HostKeyboardTest, TerminalIsPutBackOnExitAndOnAFatalSignal) {
  EXPECT_TRUE(terminal_restored_after(wait_for_esc_then_exit, "\x1b"));
  EXPECT_TRUE(terminal_restored_after(abort_in_key_mode, ""));
}

}  // namespace
}  // namespace kobrix
