// The files of the PROT folder: read line by line, and written whole or not
// at all.
//
// A state file (F, W) and a picture must never stand half written where a
// good one stood, nor take the place of another file. So a write goes into a
// temporary file beside the file it becomes, named ".NAME.<pid>-<n>" and
// created here and now: an existing file or link of that name is never
// opened, the next number is tried instead. The text is written and brought
// to the disk, and the file then takes its name: file_replace renames it
// over the old file (whose mode, owner and group it keeps), file_write_new
// gives it the first free numbered name and never replaces one (renameat2
// with RENAME_NOREPLACE, else a second name by link, else an empty file that
// holds the name). A temporary file that never takes its name is removed.
//
// A run killed in the middle of its write leaves its temporary file behind.
// The write holds a lock on its temporary file from its creation until it
// takes its name or is removed; the lock ends with the process, however it
// ends. The process number in the name tells nothing: the run may live in
// another process-number space (a container sharing the data folder) or on
// another machine (a shared folder), and the file's time comes from the file
// server's clock. So the next write of the same name removes a temporary
// file left behind only when its lock is free and, since a lock may be kept
// on one machine only (a shared folder mounted with local locks), when it
// has not been written for LEFT_BEHIND_AGE by the folder's own clock, which
// the new temporary file tells. A file another write is removing at this
// moment is passed over; where a lock cannot be taken at all, the file stays.
//
// An ending signal only notes itself (process.cpp): a write goes on to its
// end, and its file takes its name or is removed before the run looks at
// the note.
#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include "platform/file_io.hpp"

namespace orva {
namespace {

// The file descriptor is closed when the reader is done with it.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// The temporary files of file_replace are named ".NAME.<pid>-<n>" beside
// the file NAME. Whether an entry of the folder is one of them.
bool is_temporary_file_name(std::string_view entry, std::string_view prefix) {
  if (!entry.starts_with(prefix)) return false;
  entry.remove_prefix(prefix.size());
  const std::size_t dash = entry.find('-');
  if (dash == std::string_view::npos) return false;
  auto number = [](std::string_view digits) {
    return !digits.empty() && digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](char c) {
      return c >= '0' && c <= '9';
    });
  };
  return number(entry.substr(0, dash)) && number(entry.substr(dash + 1));
}

// How long a temporary file whose lock is free stays unwritten before the
// next write of its name takes it for one an ended run left behind.
constexpr std::chrono::minutes LEFT_BEHIND_AGE{10};

std::chrono::nanoseconds file_time(const struct stat& st) {
  return std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes the temporary files of the name that ended runs left behind,
// never one a running write still holds. `own` is this write's temporary
// file.
void remove_temporaries_of_ended_runs(const std::filesystem::path& path, const struct stat& own) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const int dfd = ::dirfd(dir);
  const std::string prefix = "." + path.filename().string() + ".";
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (!is_temporary_file_name(entry->d_name, prefix) ||
        ::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || same_file(st, own) ||
        file_time(own) - file_time(st) < LEFT_BEHIND_AGE)
      continue;
    // The lock of a file on a shared folder may need it open for writing.
    int fd = ::openat(dfd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    Descriptor file{fd};
    struct stat opened {}, now {};
    if (file.fd < 0 || ::fstat(file.fd, &opened) != 0 || !same_file(opened, st) || !lock_at_once(file.fd)) continue;
    // Still the file whose lock is held here, under its name.
    if (::fstatat(dfd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && same_file(now, opened))
      ::unlinkat(dfd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// The new file keeps the owner and the group of the old one, as it keeps
// its mode: in a folder shared by a group, a file replaced by another member
// would otherwise become the writer's, and its owner could no longer write
// it. The owner only where the writer may give the file away (the
// administrator), the group where the writer belongs to it; otherwise the
// file is the writer's, as any new file.
void keep_owner_and_group(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0) (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

// The temporary file of a write, locked for as long as it exists.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  // False with errno set when no temporary file could be made.
  bool create(const std::filesystem::path& beside) {
    const std::filesystem::path folder = beside.parent_path();
    for (int attempt = 0; attempt < 100 && out_.fd < 0; ++attempt) {
      const std::filesystem::path path =
          folder / ("." + beside.filename().string() + "." + std::to_string(::getpid()) + "-" + std::to_string(attempt));
      out_.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
      if (out_.fd < 0 && errno != EEXIST) return false;
      if (out_.fd < 0) continue;
      if (!lock_at_once(out_.fd) && errno == EWOULDBLOCK) {
        ::unlink(path.c_str());
        ::close(out_.fd);
        out_.fd = -1;
        errno = EEXIST;
        continue;
      }
      path_ = path;
    }
    if (out_.fd < 0) return false;
    // The lock lasts until the file takes its name, beyond the close that
    // tells whether the text reached the disk.
    lock_holder_.fd = ::dup(out_.fd);
    struct stat own {};
    if (::fstat(out_.fd, &own) == 0) remove_temporaries_of_ended_runs(beside, own);
    return true;
  }

  // Writes the text and brings it to the disk, with the owner, group and
  // mode of `like` when there is one: 0, or the error.
  int write_whole(std::string_view text, const struct stat* like) {
    if (like) keep_owner_and_group(out_.fd, *like);
    int error = 0;
    if (!write_all(out_.fd, text))
      error = errno;
    else if (like && ::fchmod(out_.fd, like->st_mode & 07777) != 0)
      error = errno;
    else if (::fsync(out_.fd) != 0)
      error = errno;
    if (::close(out_.fd) != 0 && error == 0) error = errno;
    out_.fd = -1;
    return error;
  }

  // Renames it into place; false with errno set, the file then still held.
  bool rename_to(const std::filesystem::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

  // Gives it the target name where nothing stands under it, never in place
  // of another file; false with errno set (EEXIST when the name is taken),
  // the file then still held.
  bool rename_to_new(const std::filesystem::path& target) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) return false;
      // A file system that cannot rename without replacing: a second name,
      // which is never given where one stands, then the temporary one goes.
      if (::link(path_.c_str(), target.c_str()) == 0) {
        ::unlink(path_.c_str());
      } else {
        if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
        // Nor links: the name is taken by a new empty file, which the file
        // then replaces.
        const int taken = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (taken < 0) return false;
        ::close(taken);
        if (::rename(path_.c_str(), target.c_str()) != 0) {
          const int error = errno;
          ::unlink(target.c_str());
          errno = error;
          return false;
        }
      }
    }
    path_.clear();
    return true;
  }

 private:
  // Removed before its lock ends.
  Descriptor out_{-1}, lock_holder_{-1};
  std::filesystem::path path_;
};

}  // namespace

std::filesystem::path prot_file(const Platform& p, std::string_view name) {
  return p.data_folder() / "PROT" / std::string(name);
}

FileLines file_read_lines(const std::filesystem::path& path, std::size_t max_lines, bool create_when_missing) {
  FileLines result;
  // Opening a pipe for reading must not wait for a writer.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0 && errno == ENOENT && create_when_missing) {
    // Created only where nothing stands, not even a link to nowhere.
    file.fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  }
  if (file.fd < 0) return result;
  struct stat st {};
  if (::fstat(file.fd, &st) != 0 || S_ISDIR(st.st_mode)) return result;
  if (!S_ISREG(st.st_mode)) {
    result.status = FileLines::Status::NotRegular;
    return result;
  }
  // A regular file does not block; its reads are plain reads again.
  ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);

  result.status = FileLines::Status::Read;
  std::string line;
  bool in_line = false;
  char buffer[4096];
  std::size_t budget = MAX_READ_BYTES;
  while (result.lines.size() < max_lines && budget > 0) {
    ssize_t n = ::read(file.fd, buffer, std::min(sizeof buffer, budget));
    if (n > 0) budget -= static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && result.lines.size() < max_lines; ++i) {
      if (buffer[i] == '\n') {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        result.lines.push_back(std::move(line));
        line.clear();
        in_line = false;
      } else {
        in_line = true;
        // A CR may stand before the line end even in a line that is too long.
        if (line.size() < MAX_LINE_LENGTH + 1) line.push_back(buffer[i]);
      }
    }
  }
  if (in_line && result.lines.size() < max_lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    result.lines.push_back(std::move(line));
  }
  for (std::string& l : result.lines)
    if (l.size() > MAX_LINE_LENGTH) l.resize(MAX_LINE_LENGTH);
  return result;
}

FileWrite file_replace(const std::filesystem::path& path, const std::vector<std::string>& lines) {
  auto failed = [](std::string reason) { return FileWrite{FileWrite::Status::Failed, std::move(reason)}; };

  // The file to be replaced: the new one keeps its mode. It must be a file
  // that could be opened for writing; a write-protected file stays.
  struct stat old {};
  const struct stat* like = nullptr;
  if (::lstat(path.c_str(), &old) == 0) {
    if (!S_ISREG(old.st_mode)) return failed(NOT_A_REGULAR_FILE);
    Descriptor probe{::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)};
    if (probe.fd < 0) return failed(os_reason(errno));
    like = &old;
  } else if (errno != ENOENT) {
    if (errno == ENOTDIR) return {FileWrite::Status::NoFolder, ""};
    return failed(os_reason(errno));
  }

  TemporaryFile tmp;
  if (!tmp.create(path)) {
    if (errno == ENOENT) return {FileWrite::Status::NoFolder, ""};
    return failed(os_reason(errno));
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  int error = tmp.write_whole(text, like);
  if (error == 0 && !tmp.rename_to(path)) error = errno;
  if (error == 0) return {};
  return failed(os_reason(error));
}

NewFile file_write_new(const std::filesystem::path& folder, std::string_view name, std::string_view data,
                       int first, int end, const std::function<std::string(int)>& numbered) {
  if (first >= end) return {folder, "no free name"};
  TemporaryFile tmp;
  if (!tmp.create(folder / std::string(name))) return {folder / numbered(first), os_reason(errno)};
  if (const int error = tmp.write_whole(data, nullptr)) return {folder / numbered(first), os_reason(error)};
  for (int n = first; n < end; ++n) {
    const std::filesystem::path path = folder / numbered(n);
    if (tmp.rename_to_new(path)) return {path, ""};
    if (errno != EEXIST) return {path, os_reason(errno)};
  }
  return {folder, "no free name"};
}

}  // namespace orva
