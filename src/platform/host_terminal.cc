#include "platform/host_terminal.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kobrix {

namespace {

void write_all(int fd, std::string_view text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t r = ::write(fd, text.data() + done, text.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // nowhere to show it; the run goes on
    done += static_cast<size_t>(r);
  }
}

}  // namespace

HostTerminal::HostTerminal(int fd, int error_fd) : fd_(fd), error_fd_(error_fd) {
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
  write_all(fd_, buffer_);
  buffer_.clear();
}

void HostTerminal::write_error_line(std::string_view text) {
  write_all(error_fd_, "kobrix: " + std::string(text) + "\n");
}

}  // namespace kobrix
