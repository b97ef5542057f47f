#include "platform/host_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace kobrix {

HostTerminal::HostTerminal(int fd) : fd_(fd) {
  // A reader that has gone away (a closed pipe) must not kill the run.
  std::signal(SIGPIPE, SIG_IGN);
  interactive_ = ::isatty(fd) == 1;
  const char* no_color = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  bool plain = (no_color != nullptr && *no_color != '\0') ||
               (term != nullptr && std::strcmp(term, "dumb") == 0);
  colour_ = interactive_ && !plain;
}

HostTerminal::~HostTerminal() {
  flush();
}

void HostTerminal::write(std::string_view text) {
  buffer_.append(text);
  if (buffer_.size() >= 16384) flush();
}

void HostTerminal::flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t r = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // nowhere to show it; the run goes on
    done += static_cast<size_t>(r);
  }
  buffer_.clear();
}

}  // namespace kobrix
