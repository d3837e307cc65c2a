// Child processes of a test, none of which may hang it: every wait has a
// deadline, and a child still running at its deadline is killed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

namespace orva::testing {

// The wait status of the child, or nothing when it was still running after
// `seconds` and had to be killed.
inline std::optional<int> wait_child(pid_t child, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return status;
    if (done < 0 && errno != EINTR) return std::nullopt;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return std::nullopt;
    }
    ::usleep(1000);
  }
}

// A child process running the work and exiting with its result. A child
// not waited for is killed at the end of its scope, so that no test leaves
// one behind.
class Child {
 public:
  explicit Child(const std::function<int()>& work) {
    pid_ = ::fork();
    if (pid_ == 0) ::_exit(work());
  }
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // As wait_child; the child is gone afterwards.
  std::optional<int> wait(int seconds) {
    const std::optional<int> status = wait_child(pid_, seconds);
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

// Whether a byte came through the descriptor within `seconds`; a child
// sends one when it has reached the point the test waits for.
inline bool byte_arrives(int fd, int seconds) {
  pollfd p{fd, POLLIN, 0};
  char byte = 0;
  return ::poll(&p, 1, seconds * 1000) == 1 && ::read(fd, &byte, 1) == 1;
}

// Whether the process is asleep within `seconds`: blocked in a wait, so
// that a signal sent now comes during the wait and not before it.
inline bool asleep_within(pid_t pid, int seconds) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (true) {
    std::ifstream in(stat);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The state follows the command name in parentheses.
    const std::size_t name_end = text.rfind(')');
    if (name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] == 'S') return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    ::usleep(1000);
  }
}

// Fills the pipe that a descriptor under /proc names (one of this process
// or one of another's) with '#' until it takes no more, through a
// non-blocking descriptor of its own: the flags of the descriptors already
// open on it stay as they are.
inline bool fill_pipe_at(const std::string& descriptor) {
  const int fd = ::open(descriptor.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const std::string block(512, '#');
  std::size_t filled = 0;
  for (ssize_t n; (n = ::write(fd, block.data(), block.size())) > 0;) filled += static_cast<std::size_t>(n);
  const bool full = errno == EAGAIN && filled > 0;
  ::close(fd);
  return full;
}

// Fills the pipe, made one page small, until it takes no more.
inline bool fill_pipe(int write_end) {
  if (::fcntl(write_end, F_SETPIPE_SZ, 4096) < 0) return false;
  return fill_pipe_at("/proc/self/fd/" + std::to_string(write_end));
}

// What comes through the descriptor until its end, for at most `seconds`.
inline std::string read_to_end(int fd, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::string text;
  pollfd p{fd, POLLIN, 0};
  while (std::chrono::steady_clock::now() < deadline) {
    if (::poll(&p, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0)
      text.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      break;
  }
  return text;
}

// Writes the bytes to a reader that may have ended already (a child killed
// by the signal the test sent it, a program that has ended): the broken
// pipe makes the write fail, it must not end the test itself. Whether all
// of them went in.
inline bool write_unless_gone(int fd, const std::string& bytes) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old);
  const ssize_t n = ::write(fd, bytes.data(), bytes.size());
  ::sigaction(SIGPIPE, &old, nullptr);
  return n == static_cast<ssize_t>(bytes.size());
}

// A pipe whose ends are closed with it.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int ends[2];
    if (::pipe(ends) == 0) {
      read = ends[0];
      write = ends[1];
    }
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void close_read() {
    if (read >= 0) ::close(read);
    read = -1;
  }
  void close_write() {
    if (write >= 0) ::close(write);
    write = -1;
  }
  // Sends the one byte a waiting side looks for, which may have ended.
  void send() const { write_unless_gone(write, "."); }
};

// The locks another process may hold on a file.
enum class LockKind {
  FlockShared,     // a reader, as "flock -s" takes it
  FlockExclusive,  // as "flock -x" takes it
  Ofd,             // an OFD write lock on the whole file: the lock the runs take to append
  Record,          // a POSIX record lock on the whole file, as lockf takes it
};

// Another process that holds a lock on a file until the test lets go or is
// gone: a reader holding the protocol, a run in the middle of a record, a W
// of another machine holding its temporary file, another program.
class LockHolder {
 public:
  LockHolder(const std::filesystem::path& file, LockKind kind)
      : child_([&] {
          release_.close_write();
          const bool writes = kind == LockKind::Ofd || kind == LockKind::Record;
          const int fd = ::open(file.c_str(), writes ? O_WRONLY : O_RDONLY);
          if (fd < 0 || !take(fd, kind)) return 2;
          locked_.send();
          return byte_arrives(release_.read, 120) ? 0 : 3;
        }) {}
  explicit LockHolder(const std::filesystem::path& file, int how = LOCK_EX)
      : LockHolder(file, how == LOCK_SH ? LockKind::FlockShared : LockKind::FlockExclusive) {}
  // Whether the lock is held now.
  bool holding() const { return child_.started() && byte_arrives(locked_.read, 30); }
  // Lets go; whether the holder ended in time.
  bool release() {
    release_.send();
    return child_.wait(30).has_value();
  }

 private:
  static bool take(int fd, LockKind kind) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    switch (kind) {
      case LockKind::FlockShared:
        return ::flock(fd, LOCK_SH) == 0;
      case LockKind::FlockExclusive:
        return ::flock(fd, LOCK_EX) == 0;
      case LockKind::Ofd:
        return ::fcntl(fd, F_OFD_SETLKW, &whole) == 0;
      case LockKind::Record:
        return ::fcntl(fd, F_SETLKW, &whole) == 0;
    }
    return false;
  }
  Pipe locked_, release_;
  Child child_;
};

}  // namespace orva::testing
