/*
 * The constructor installs handlers for stop, fatal and job-control signals and, on a terminal,
 * switches it to key mode. The terminal state lives in file-scope globals because the signal
 * handlers can reach nothing else. Each way out (destruction, exit, a fatal signal, a stop) puts
 * the saved settings back, and continuing sets key mode again. read_key turns a recorded stop
 * signal into Esc; otherwise it reads the terminal at most once per interval and hands out one key
 * at a time from the buffered bytes.
 */
#include "platform/host_keyboard.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>

namespace kobrix {
namespace {

// The number of the last stop signal, or 0 for none; sig_atomic_t because a handler sets it and
// read_key clears it.
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_wanted = 0;  // the keyboard wants the terminal in key mode
volatile sig_atomic_t g_raw = 0;     // the terminal is in key mode now
// A copy of the keyboard's descriptor that the signal handlers can use.
int g_fd = 0;
// The settings found at construction, which are put back on every way out.
struct termios g_saved;
struct termios g_keys;

// The counts here match the sizes of g_old_stop and g_old_fatal and the literal loop bounds in the
// constructor and destructor.
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int kFatalSignals[] = {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_old_stop[3];
struct sigaction g_old_fatal[6];
struct sigaction g_old_tstp;
struct sigaction g_old_cont;

// A process outside the terminal's foreground group does not switch the terminal or read from it.
bool foreground() {
  return ::tcgetpgrp(g_fd) == ::getpgrp();
}

// tcsetattr with SIGTTOU blocked, so that it also works from the background.
void set_terminal(const struct termios& settings) {
  sigset_t block;
  sigset_t old;
  sigemptyset(&block);
  sigaddset(&block, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &block, &old);
  ::tcsetattr(g_fd, TCSANOW, &settings);
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

// g_raw keeps key mode from being applied twice, for example by both on_tstp and on_cont after a
// continue.
void enter_key_mode() {
  if (g_wanted && !g_raw && foreground()) {
    set_terminal(g_keys);
    g_raw = 1;
  }
}

// Does nothing unless key mode is on, so running it from several exit paths is harmless.
void restore_terminal() {
  if (g_raw) {
    set_terminal(g_saved);
    g_raw = 0;
  }
}

// Only records the signal; read_key reports it outside the handler.
void on_stop_signal(int signal) {
  g_stop = signal;
}

void on_fatal_signal(int sig) {
  // errno is saved because the handler can interrupt code that is about to read it; the terminal
  // is restored so the shell does not get it back in key mode.
  int saved = errno;
  restore_terminal();
  errno = saved;
  ::raise(sig);  // the handler was reset: the default action follows
}

// Restores the terminal, then stops with the default action; SIGTSTP is blocked while its own
// handler runs, so it is unblocked before the raise. After the continue, execution resumes here,
// the handler is put back and key mode returns.
void on_tstp(int) {
  int saved = errno;
  restore_terminal();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  struct sigaction mine;
  ::sigaction(SIGTSTP, &dfl, &mine);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(SIGTSTP);
  // Continued.
  ::sigaction(SIGTSTP, &mine, nullptr);
  enter_key_mode();
  errno = saved;
}

// Sets key mode again after any continue, such as one following SIGSTOP, which on_tstp never sees.
void on_cont(int) {
  int saved = errno;
  enter_key_mode();
  errno = saved;
}

void install(int sig, void (*handler)(int), int flags, struct sigaction* old) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, old);
}

void restore_at_exit() {
  restore_terminal();
}

}  // namespace

HostKeyboard::HostKeyboard(int fd) : fd_(fd) {
  g_fd = fd;
  g_stop = 0;
  // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
  // EINTR.
  for (int i = 0; i < 3; ++i) install(kStopSignals[i], on_stop_signal, SA_RESTART, &g_old_stop[i]);
  for (int i = 0; i < 6; ++i) {
    install(kFatalSignals[i], on_fatal_signal, SA_RESETHAND | SA_NODEFER, &g_old_fatal[i]);
  }
  install(SIGTSTP, on_tstp, SA_RESTART, &g_old_tstp);
  install(SIGCONT, on_cont, SA_RESTART, &g_old_cont);
  // atexit is registered only once across all instances.
  static bool registered = false;
  if (!registered) {
    std::atexit(restore_at_exit);
    registered = true;
  }
  if (::isatty(fd) == 1 && ::tcgetattr(fd, &g_saved) == 0) {
    terminal_ = true;
    g_keys = g_saved;
    // ISIG stays set, so Ctrl-C and Ctrl-Z still raise signals.
    g_keys.c_lflag &= ~(ICANON | ECHO);
    // With VMIN and VTIME at 0, read returns at once with whatever is waiting, or 0 bytes.
    g_keys.c_cc[VMIN] = 0;
    g_keys.c_cc[VTIME] = 0;
    g_wanted = 1;
    enter_key_mode();
  }
}

bool HostKeyboard::due() {
  auto now = std::chrono::steady_clock::now();
  if (now < next_read_) return false;
  // next_read_ starts at the clock's epoch, so the first call reads.
  next_read_ = now + kReadInterval;
  return foreground();
}

HostKeyboard::~HostKeyboard() {
  // Cleared before restoring, so a SIGCONT arriving now cannot switch key mode back on.
  g_wanted = 0;
  restore_terminal();
  for (int i = 0; i < 3; ++i) ::sigaction(kStopSignals[i], &g_old_stop[i], nullptr);
  for (int i = 0; i < 6; ++i) ::sigaction(kFatalSignals[i], &g_old_fatal[i], nullptr);
  ::sigaction(SIGTSTP, &g_old_tstp, nullptr);
  ::sigaction(SIGCONT, &g_old_cont, nullptr);
}

int HostKeyboard::take_key(std::string& pending) {
  if (pending.empty()) return -1;
  unsigned char c = static_cast<unsigned char>(pending[0]);
  // Any byte other than Esc, and an Esc not followed by '[' or 'O', is returned as it is.
  if (c != kKeyEsc || pending.size() < 2 || (pending[1] != '[' && pending[1] != 'O')) {
    pending.erase(0, 1);
    return c;
  }
  // ESC [ parameters intermediates final, or ESC O final.
  size_t i = 2;
  if (pending[1] == '[') {
    while (i < pending.size() && (pending[i] < 0x40 || pending[i] > 0x7e)) ++i;
  }
  // For "\x1b[1;5A", i skips '1', ';' and '5' (all below 0x40) and stops at 'A', so 6 bytes go. An
  // unfinished sequence is dropped whole.
  pending.erase(0, i + 1 < pending.size() ? i + 1 : pending.size());
  return 0;
}

int HostKeyboard::read_key() {
  if (g_stop) {
    int signal = g_stop;
    g_stop = 0;
    last_signal_ = signal == SIGINT    ? "SIGINT"
                   : signal == SIGTERM ? "SIGTERM"
                   : signal == SIGHUP  ? "SIGHUP"
                                       : "signal " + std::to_string(signal);
    return kKeyEsc;
  }
  // The loops poll for every record; the terminal is asked a hundred times a
  // second at most, which no one pressing a key can tell from every time.
  if (pending_.empty() && terminal_ && due()) {
    enter_key_mode();
    char buffer[64];
    ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got > 0) pending_.append(buffer, static_cast<size_t>(got));
    // A lone Esc may be the start of a key's sequence still on its way.
    struct pollfd more = {fd_, POLLIN, 0};
    if (pending_ == "\x1b" && ::poll(&more, 1, 25) == 1) {
      got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) pending_.append(buffer, static_cast<size_t>(got));
    }
  }
  int key = take_key(pending_);
  // An Esc typed by the user means no signal is behind it, so stop_signal() reports none.
  if (key == kKeyEsc) last_signal_.clear();
  return key;
}

}  // namespace kobrix
