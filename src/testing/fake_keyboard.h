// A keyboard for tests: a queue of keys, and optionally Esc after a number
// of polls (to abort a run at a chosen point).
#pragma once

#include <deque>
#include <mutex>
#include <string>

#include "platform/keyboard.h"

namespace kobrix {

class FakeKeyboard : public Keyboard {
 public:
  int read_key() override {
    std::lock_guard guard(mutex_);
    ++polls;
    if (esc_after_polls > 0 && polls == esc_after_polls) return kKeyEsc;
    if (signal_after_polls > 0 && polls == signal_after_polls) {
      last_signal_ = signal;
      return kKeyEsc;
    }
    if (keys.empty()) return -1;
    int key = keys.front();
    keys.pop_front();
    return key;
  }

  // Queues a key while a run polls, from any thread (an archiver's, say).
  void press(int key) {
    std::lock_guard guard(mutex_);
    keys.push_back(key);
  }

  // Set before a run, read after it.
  std::deque<int> keys;
  int esc_after_polls = 0;     // Esc on that poll (1-based); 0 for never
  int signal_after_polls = 0;  // `signal` arrives before that poll; 0 for never
  std::string signal = "SIGTERM";
  int polls = 0;

  std::string stop_signal() const override {
    std::lock_guard guard(mutex_);
    return last_signal_;
  }

 private:
  mutable std::mutex mutex_;
  std::string last_signal_;
};

}  // namespace kobrix
