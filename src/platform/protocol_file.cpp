// The protocol file and the runs that append to it.
//
// Several runs may append to one PROTOCOL.TXT at the same time, and each
// record must stand whole, once, in its run's order, on a line of its own.
// A record goes out in one write() of an O_APPEND descriptor, under the runs'
// lock: an OFD write lock on the whole file, taken without waiting and tried
// again after a pause that doubles from 20 us to 10 ms. A reader holding the
// file with flock ("flock -s") does not hold that lock and delays no one.
// Where the file system refuses OFD locks, flock(LOCK_EX) is the runs' lock;
// where it has no locks at all, records are appended as they come.
//
// Under the lock the end of the file is this run's to judge: when the file
// ends inside a line (a record some run cut and could not take back), the
// record starts with a line end; when a write is cut (a full disk, the file
// size limit), the part that reached the file is taken back while the file
// still ends with it, and the reason is returned. Without the lock nothing is
// ever taken back, since the bytes behind the record's start may be another
// run's.
//
// Another program may hold a lock on the file (lockf, an OFD lock, a hung
// run) for long. A run waits PROTOCOL_LOCK_WAIT for the lock in all, over all
// its records; a record that finds no lock within what is left of it is
// pending, and the pending records go out first, in one write with the next
// record that finds the lock. A noted ending signal ends the wait at once.
// At the end of the run (Q, the end of the input or an ending signal) the
// pending records get a last try of PROTOCOL_LAST_TRY, and those that still
// find no lock are appended all the same: whole, never taken back, and
// starting a line of their own wherever the file ends inside a line, as
// under the lock. Without the lock that last byte may be another run's
// write in progress: a cut part it is about to take back, or the middle of
// the records it is appending. The records may then start with a line end
// that stands alone, an empty line. That is the lesser harm: readers pass over an empty
// line, and every record stays whole on a line of its own, where a record
// glued to a cut line would be a damaged one. The caller tells how many
// went in so.
#include "platform/protocol_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/file_io.hpp"
#include "platform/format.hpp"
#include "platform/process.hpp"

namespace orva {
namespace {

// A text file line holds no control characters: they would break its
// fixed columns for every reader.
std::string printable(std::string_view line) {
  std::string text(line);
  for (char& c : text)
    if (is_control_character(c)) c = ' ';
  return text;
}

}  // namespace

class ProtocolFile::RunsLock {
 public:
  RunsLock(int fd, std::chrono::nanoseconds& wait_left, const SignalNote* stop_at) : fd_(fd) {
    const Clock::time_point start = Clock::now();
    const Clock::time_point deadline = start + wait_left;
    std::chrono::nanoseconds pause = FIRST_PAUSE;
    while ((state_ = try_once()) == Lock::Busy) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline || sleep_until(std::min(deadline, now + pause), stop_at) == Wait::Signal) break;
      pause = std::min<std::chrono::nanoseconds>(pause * 2, LONGEST_PAUSE);
    }
    wait_left = std::max(std::chrono::nanoseconds::zero(), wait_left - (Clock::now() - start));
  }
  ~RunsLock() {
    if (by_ofd_) (void)ofd_lock(F_UNLCK);
    if (by_flock_) ::flock(fd_, LOCK_UN);
  }
  RunsLock(const RunsLock&) = delete;
  RunsLock& operator=(const RunsLock&) = delete;

  Lock state() const { return state_; }

 private:
  int ofd_lock(short type) const {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET;
    int result;
    do result = ::fcntl(fd_, F_OFD_SETLK, &whole);
    while (result != 0 && errno == EINTR);
    return result;
  }

  Lock try_once() {
    if (ofd_lock(F_WRLCK) == 0) {
      by_ofd_ = true;
      return Lock::Held;
    }
    if (errno == EAGAIN || errno == EACCES) return Lock::Busy;
    if (lock_at_once(fd_, LOCK_EX)) {
      by_flock_ = true;
      return Lock::Held;
    }
    return errno == EWOULDBLOCK ? Lock::Busy : Lock::None;
  }

  static constexpr std::chrono::microseconds FIRST_PAUSE{20};
  static constexpr std::chrono::milliseconds LONGEST_PAUSE{10};
  int fd_;
  Lock state_ = Lock::Busy;
  bool by_ofd_ = false, by_flock_ = false;
};

bool ProtocolFile::open(const std::filesystem::path& path) {
  (void)close();
  // A pipe must not hold the program up: only a regular file is kept open.
  // Opened for reading too where it may be read: the last byte tells
  // whether the file ends inside a line.
  constexpr int FLAGS = O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  fd_ = ::open(path.c_str(), O_RDWR | FLAGS, 0666);
  if (fd_ < 0 && errno == EACCES) fd_ = ::open(path.c_str(), O_WRONLY | FLAGS, 0666);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    (void)close();
    return false;
  }
  if (const int flags = ::fcntl(fd_, F_GETFL); flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  return true;
}

// Whether the file ends inside a line; a file that cannot be read tells only
// this run's own cut.
bool ProtocolFile::ends_inside_a_line() const {
  struct stat st {};
  char last = '\n';
  if (::fstat(fd_, &st) != 0 || st.st_size == 0) return line_open_;
  if (::pread(fd_, &last, 1, st.st_size - 1) != 1) return line_open_;
  return last != '\n';
}

// The pending records in one write: 0, or the error of a write that failed,
// whose records are then given up.
int ProtocolFile::write_pending(Lock lock) {
  std::string data = ends_inside_a_line() ? "\n" : "";
  for (const std::string& record : pending_) data += record;
  pending_.clear();
  struct stat before {};
  const bool size_known = lock == Lock::Held && ::fstat(fd_, &before) == 0;
  std::size_t written = 0;
  if (write_all(fd_, data, &written)) {
    line_open_ = false;
    return 0;
  }
  const int error = errno;
  struct stat after {};
  const bool only_ours = size_known && ::fstat(fd_, &after) == 0 &&
                         after.st_size == before.st_size + static_cast<off_t>(written);
  if (written > 0 && !(only_ours && ::ftruncate(fd_, before.st_size) == 0)) line_open_ = true;
  return error;
}

std::optional<std::string> ProtocolFile::append(std::string_view record) {
  if (fd_ < 0) return std::nullopt;
  pending_.push_back(printable(record) + '\n');
  const RunsLock lock(fd_, wait_left_, &note_);
  if (lock.state() == Lock::Busy) return std::nullopt;
  if (const int error = write_pending(lock.state())) return os_reason(error);
  return std::nullopt;
}

ProtocolEnd ProtocolFile::close() {
  ProtocolEnd end;
  if (fd_ >= 0 && !pending_.empty()) {
    std::chrono::nanoseconds last_try = PROTOCOL_LAST_TRY;
    const RunsLock lock(fd_, last_try, nullptr);
    const std::size_t count = pending_.size();
    if (const int error = write_pending(lock.state()))
      end.fault = os_reason(error);
    else if (lock.state() == Lock::Busy)
      end.appended_without_lock = count;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  line_open_ = false;
  pending_.clear();
  return end;
}

}  // namespace orva
