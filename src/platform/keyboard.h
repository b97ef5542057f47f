// Non-blocking keyboard, and the stop requests that arrive as signals.
#pragma once

#include <string>

namespace kobrix {

inline constexpr int kKeyEsc = 27;

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // One key from the buffer without waiting, or -1 when there is none. A
  // pending SIGINT, SIGTERM or SIGHUP reads as Esc.
  virtual int read_key() = 0;
  // The name of the signal ("SIGTERM") that the last Esc of read_key() stood
  // for; empty when it was the key itself.
  virtual std::string stop_signal() const { return {}; }
};

}  // namespace kobrix
