// The process, its ending signals and its waits.
//
// An interrupt (Ctrl-C), a hangup or a termination signal ends a run, but
// never in the middle of what it is doing: a protocol record half appended,
// a state file half renamed, a screen line half written. So the handler of
// these three signals only notes which one came first, in a volatile
// sig_atomic_t, and returns (SA_RESTART: no call but a wait sees it). The
// work happens in ordinary code. Every point where the program can block
// looks at the note and returns: reading a typed line, the wait for Enter
// after a plot (a read too), a screen write that finds the screen full or
// stopped, the sleep between tries for the protocol's lock, and the wait for
// a command of the shell escape. So does every computation whose work grows
// with what the diver typed or a file holds, every so often, through its
// platform (stop_at_signal). The dialogue then ends as at the end of the
// input, the end of the run gives the protocol's pending records their last
// try, and main ends the process by the signal itself (its default action),
// so that the parent still sees which signal it was. A signal that comes
// during that end changes nothing: the end's own waits are bounded and do
// not look at the note.
//
// The note is one SignalNote, and it is asked in one way: a platform is
// given the note it answers from, and its console, its protocol file and the
// computations ask that one. In a run it is the process's note, which the
// handler writes; a test may give a platform one of its own and note a
// signal in it anywhere, without a process of its own.
//
// A note set just before a blocking call must end that call too: there is no
// lost wake-up. Every wait is one ppoll() with the ending signals blocked
// from before the note is looked at until ppoll() lets them through
// atomically: a signal that comes after the look stays pending and ends
// ppoll() at once. The blocking calls themselves never block: the terminal
// or pipe behind a standard descriptor is read and written through a
// non-blocking descriptor of its own (nonblocking_twin), a new open file
// description, so the description the program shares with its caller keeps
// its flags; a regular file never blocks. Outside the waits the signals are
// as the run was started with them: nothing ticks, and a record or a screen
// line costs no signal-mask call. Signals the run was started to ignore stay
// ignored.
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace orva {
namespace {

// A standard descriptor that is closed is opened where it reads nothing or
// writes nowhere: /dev/null, or else a pipe whose other end is closed. No
// file the program opens later takes its place and receives screen text.
void open_when_closed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) return;
  const bool input = fd == STDIN_FILENO;
  int opened = ::open("/dev/null", input ? O_RDONLY : O_WRONLY);
  if (opened < 0) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    opened = input ? ends[0] : ends[1];
    const int other = input ? ends[1] : ends[0];
    if (other != fd) ::close(other);
  }
  if (opened != fd) {
    ::dup2(opened, fd);
    ::close(opened);
  }
}

bool ignored(int signal) {
  struct sigaction old {};
  return ::sigaction(signal, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN;
}

extern "C" void let_the_write_fail(int) {}

// A write that crosses the file size limit, or goes to a reader that has
// gone away, returns its error (EFBIG, EPIPE) and the program goes on. A
// handler and not SIG_IGN: a command of the shell escape starts with the
// signal as the program was started with it, since a handler, unlike an
// ignored signal, does not outlive exec.
void fail_writes_instead_of_ending(int signal) {
  if (ignored(signal)) return;
  struct sigaction action {};
  action.sa_handler = let_the_write_fail;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

constinit SignalNote noted;

extern "C" void note_ending_signal(int signal) { noted.note(signal); }

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : ENDING_SIGNALS) sigaddset(&set, s);
  return set;
}

timespec as_timespec(std::chrono::nanoseconds d) {
  if (d < std::chrono::nanoseconds::zero()) d = std::chrono::nanoseconds::zero();
  return {static_cast<time_t>(d.count() / 1000000000), static_cast<long>(d.count() % 1000000000)};
}

// The one wait: on the descriptor (or none), until the deadline, the ending
// signals let through only inside ppoll().
Wait wait_for(int fd, short events, Deadline deadline, const SignalNote* stop_at) {
  const int error = errno;
  const sigset_t ending = ending_signals();
  sigset_t during_wait;
  ::sigprocmask(SIG_BLOCK, &ending, &during_wait);
  Wait result;
  while (true) {
    if (stop_at && stop_at->signal() != 0) {
      result = Wait::Signal;
      break;
    }
    timespec left{};
    if (deadline) {
      left = as_timespec(*deadline - Clock::now());
      if (left.tv_sec == 0 && left.tv_nsec == 0) {
        result = Wait::TimedOut;
        break;
      }
    }
    pollfd p{fd, events, 0};
    const int n = ::ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, deadline ? &left : nullptr, &during_wait);
    if (n > 0) {
      result = p.revents & POLLNVAL ? Wait::Failed : Wait::Ready;
      break;
    }
    if (n < 0 && errno != EINTR) {
      result = Wait::Failed;
      break;
    }
    // A timeout is looked at with the clock, an interruption with the note.
  }
  ::sigprocmask(SIG_SETMASK, &during_wait, nullptr);
  errno = error;
  return result;
}

}  // namespace

void process_setup() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) open_when_closed(fd);
  fail_writes_instead_of_ending(SIGXFSZ);
  fail_writes_instead_of_ending(SIGPIPE);
  struct sigaction action {};
  action.sa_handler = note_ending_signal;
  action.sa_mask = ending_signals();
  action.sa_flags = SA_RESTART;
  for (int s : ENDING_SIGNALS)
    if (!ignored(s)) ::sigaction(s, &action, nullptr);
}

SignalNote& process_note() { return noted; }

void end_by_signal(int signal) {
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  ::sigaction(signal, &by_default, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // Not reached where the signal ends the process; the status a shell gives
  // a process ended by the signal otherwise.
  ::_exit(128 + signal);
}

Wait wait_until_ready(int fd, Readiness readiness, Deadline deadline, const SignalNote* stop_at) {
  if (fd < 0) return Wait::Failed;
  return wait_for(fd, readiness == Readiness::Read ? POLLIN : POLLOUT, deadline, stop_at);
}

Wait sleep_until(Clock::time_point deadline, const SignalNote* stop_at) {
  const Wait result = wait_for(-1, 0, deadline, stop_at);
  return result == Wait::Ready ? Wait::TimedOut : result;
}

int nonblocking_twin(int fd, Readiness readiness) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return -1;
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int mode = readiness == Readiness::Read ? O_RDONLY : O_WRONLY;
  const int twin = ::open(self.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (twin < 0) return -1;
  struct stat opened {};
  if (::fstat(twin, &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
      opened.st_rdev != st.st_rdev) {
    ::close(twin);
    return -1;
  }
  return twin;
}

void run_shell_command(const std::string& line, const SignalNote& note) {
  // As system() does: the terminal's interrupt and quit are meant for the
  // command while it runs, and the command gets them as the program was
  // started with them.
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t by_default;
  sigemptyset(&by_default);
  if (old_int.sa_handler != SIG_IGN) sigaddset(&by_default, SIGINT);
  if (old_quit.sa_handler != SIG_IGN) sigaddset(&by_default, SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &by_default);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  char sh[] = "sh", c[] = "-c";
  std::string command = line;
  char* argv[] = {sh, c, command.data(), nullptr};
  pid_t child = -1;
  if (::posix_spawn(&child, "/bin/sh", nullptr, &attributes, argv, environ) != 0) child = -1;
  posix_spawnattr_destroy(&attributes);
  if (child > 0) {
    // The child's end as a descriptor, so that its wait is one of the waits.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    if (ended >= 0) {
      if (wait_until_ready(ended, Readiness::Read, std::nullopt, &note) == Wait::Ready)
        (void)::waitpid(child, nullptr, 0);
      ::close(ended);
    } else {
      // A kernel without process descriptors: the wait lasts as long as the command.
      while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);
}

}  // namespace orva
