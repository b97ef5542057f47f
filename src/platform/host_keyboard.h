// The keyboard on standard input, and the stop signals.
//
// SIGINT, SIGTERM and SIGHUP set a flag that the next read_key() reports as
// Esc. Keys are read from the terminal at most every 10 ms. When the input is a terminal and the
// process is in its foreground group, the terminal is switched to non-canonical, non-echoing,
// non-blocking input (signal keys kept) and put back on every way out: destruction, exit, a stop
// (Ctrl-Z; the mode is set again on continue) and the signals that end the process. Only one
// HostKeyboard exists at a time.
#pragma once

#include <chrono>
#include <string>

#include "platform/keyboard.h"

namespace kobrix {

class HostKeyboard : public Keyboard {
 public:
  explicit HostKeyboard(int fd = 0);
  // Puts the terminal and the previous signal handlers back.
  ~HostKeyboard() override;
  HostKeyboard(const HostKeyboard&) = delete;
  HostKeyboard& operator=(const HostKeyboard&) = delete;

  int read_key() override;
  std::string stop_signal() const override { return last_signal_; }

  // Takes the first key out of bytes read from the terminal: a lone Esc gives
  // 27; the escape sequence of a cursor or function key gives 0 and is
  // dropped whole; -1 when `pending` is empty.
  static int take_key(std::string& pending);

 private:
  static constexpr std::chrono::milliseconds kReadInterval{10};
  // Whether the terminal is to be read now: foreground, and not read within
  // the last interval.
  bool due();

  int fd_;
  std::string last_signal_;  // the signal the last Esc stood for
  std::chrono::steady_clock::time_point next_read_{};
  bool terminal_ = false;
  std::string pending_;
};

}  // namespace kobrix
