// The protocol file under faults: records that do not fit, runs that append
// at the same moment, other programs holding the file or its lock, an ending
// signal during the lock wait, file systems without locks.
#include "platform/protocol_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.hpp"
#include "platform/process.hpp"
#include "support/child_process.hpp"
#include "support/file_faults.hpp"
#include "support/session.hpp"

namespace orva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::byte_arrives;
using testing::Child;
using testing::FileSizeLimit;
using testing::LockHolder;
using testing::LockKind;
using testing::Pipe;
using testing::SmallDisk;
using testing::TempHome;

const std::string RECORD(83, 'x');
const std::string EARLIER = "earlier run\n";
const std::optional<std::string> TOO_LARGE = "File too large";
const std::optional<std::string> NO_FAULT = std::nullopt;

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\\n") : std::string(1, c);
  return out;
}

std::string in_ms(Clock::duration d) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
}

std::string described(const ProtocolEnd& end) {
  return "fault: " + end.fault.value_or("none") +
         ", appended without the lock: " + std::to_string(end.appended_without_lock);
}

// The end of a run whose file took every record, `without_lock` of them
// appended without the lock.
std::string clean_end(std::size_t without_lock = 0) { return described(ProtocolEnd{std::nullopt, without_lock}); }

std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A read that blocks fails the test instead of hanging it.
struct Deadline {
  explicit Deadline(unsigned seconds) { ::alarm(seconds); }
  ~Deadline() { ::alarm(0); }
};

// Whether the other end of the pipe is closed within `seconds`: the test
// releases several children at once by closing it.
bool hangs_up(int fd, int seconds) {
  pollfd p{fd, POLLIN, 0};
  char byte = 0;
  return ::poll(&p, 1, seconds * 1000) == 1 && ::read(fd, &byte, 1) == 0;
}

// What a child process finds wrong, one line each, for the test to report.
struct Checks {
  std::string failures;
  bool operator()(bool ok, const std::string& what) {
    if (!ok) failures += what + '\n';
    return ok;
  }
  bool equal(const std::string& actual, const std::string& expected, const std::string& what) {
    return (*this)(actual == expected, what + ": \"" + escaped(actual) + "\", expected \"" + escaped(expected) + "\"");
  }
  bool ended(const ProtocolEnd& end, std::size_t without_lock, const std::string& what) {
    return equal(described(end), clean_end(without_lock), what);
  }
};

// The result of a child's checks telling that the machine lacks what they
// need (a system-call filter).
constexpr int SKIPPED = 77;

// A child process running checks (a run with a signal noted, a run on a file
// system without locks); its failures become the test's.
class CheckedChild {
 public:
  enum class Outcome { Passed, Failed, Skipped };
  explicit CheckedChild(const std::function<int(Checks&)>& body)
      : child_([&] {
          report_.close_read();
          Checks checks;
          const int result = body(checks);
          (void)write_all(report_.write, checks.failures);
          return result == SKIPPED ? SKIPPED : checks.failures.empty() && result == 0 ? 0 : 1;
        }) {
    report_.close_write();
  }
  pid_t pid() const { return child_.pid(); }

  // Waits for the child to end.
  Outcome finish(int seconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    std::string failures;
    char buffer[4096];
    pollfd p{report_.read, POLLIN, 0};
    while (Clock::now() < deadline && ::poll(&p, 1, 100) >= 0) {
      if (!p.revents) continue;
      const ssize_t n = ::read(report_.read, buffer, sizeof buffer);
      if (n <= 0) break;
      failures.append(buffer, static_cast<std::size_t>(n));
    }
    const std::optional<int> status = child_.wait(seconds);
    if (!status) {
      ADD_FAILURE() << "the child hangs and was killed\n" << failures;
      return Outcome::Failed;
    }
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == SKIPPED) return Outcome::Skipped;
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
      ADD_FAILURE() << "the child failed (status " << *status << ")\n" << failures;
      return Outcome::Failed;
    }
    return Outcome::Passed;
  }

 private:
  Pipe report_;
  Child child_;
};

using Outcome = CheckedChild::Outcome;

// A run each of whose records is cut by the file size limit (half of it
// fits) and taken back, again and again, until a byte comes through `stop`.
// It ends as a killed run does, its pending records never appended: exit 0
// when records were cut.
[[noreturn]] void cut_every_record(const fs::path& file, Pipe& stop, const Pipe* opened,
                                   std::chrono::microseconds pause) {
  stop.close_write();
  ProtocolFile f(process_note());
  if (!f.open(file)) ::_exit(2);
  if (opened) opened->send();
  pollfd stopped{stop.read, POLLIN, 0};
  int cuts = 0;
  do {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error) ::_exit(3);
    FileSizeLimit limit(size + RECORD.size() / 2);
    cuts += f.append(RECORD) == TOO_LARGE;
    if (pause.count() > 0) ::usleep(static_cast<useconds_t>(pause.count()));
  } while (::poll(&stopped, 1, 0) == 0);
  ::_exit(cuts > 0 ? 0 : 4);
}

// Expects the text to be the first line and then the runs' records (record(run, i),
// i from 0), each whole on a line of its own, once, in its run's order; the
// runs' records may interleave in any way. Empty lines are passed over, as
// readers do: records appended without the lock start with a line end where
// the file's last byte is another run's write in progress.
void expect_records_of_runs(const std::string& text, const std::string& first_line, int runs, int records,
                            const std::function<std::string(int, int)>& record) {
  std::istringstream lines(text);
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, first_line);
  std::vector<int> next(runs, 0);
  int stray = 0;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    bool found = false;
    for (int run = 0; run < runs && !found; ++run)
      if (next[run] < records && line == record(run, next[run])) {
        ++next[run];
        found = true;
      }
    if (!found && ++stray <= 5) ADD_FAILURE() << "a stray line: \"" << line << "\"";
  }
  EXPECT_EQ(stray, 0) << "stray lines";
  EXPECT_TRUE(text.ends_with("\n")) << "the file ends inside a line";
  for (int run = 0; run < runs; ++run) EXPECT_EQ(next[run], records) << "records of run " << run << " are missing";
}

std::string run_name(int run) { return std::string(1, static_cast<char>('A' + run)); }

// Another run in the middle of a record: it holds the runs' lock (an OFD
// lock), its write was cut after `part`, and when the test says so it takes
// the part back, as a run does only while the file still ends with it; then
// it lets go of the lock when the test says so.
class RunTakingItsCutBack {
 public:
  explicit RunTakingItsCutBack(const fs::path& file, const std::string& part = "A cut rec")
      : child_([&] {
          take_back_.close_write();
          release_.close_write();
          const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
          struct flock whole {};
          whole.l_type = F_WRLCK;
          whole.l_whence = SEEK_SET;
          struct stat before {};
          if (fd < 0 || ::fcntl(fd, F_OFD_SETLKW, &whole) != 0 || ::fstat(fd, &before) != 0) return 2;
          if (::write(fd, part.data(), part.size()) != static_cast<ssize_t>(part.size())) return 3;
          cut_.send();
          if (!byte_arrives(take_back_.read, 30)) return 4;
          struct stat after {};
          if (::fstat(fd, &after) != 0 || after.st_size != before.st_size + static_cast<off_t>(part.size()))
            return 5;  // the file no longer ends with the part
          if (::ftruncate(fd, before.st_size) != 0) return 6;
          taken_back_.send();
          return byte_arrives(release_.read, 30) ? 0 : 7;
        }) {
    // The child's ends: its end closes them.
    cut_.close_write();
    taken_back_.close_write();
    take_back_.close_read();
    release_.close_read();
  }
  // Whether the cut part is in the file, the lock held.
  bool cut() { return child_.started() && byte_arrives(cut_.read, 30); }
  // Whether the part was taken back: the file still ended with it.
  bool take_back() {
    take_back_.send();
    return byte_arrives(taken_back_.read, 30);
  }
  // Lets go of the lock; whether all went as it should.
  bool release() {
    release_.send();
    const std::optional<int> status = child_.wait(30);
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
  }

 private:
  Pipe cut_, take_back_, taken_back_, release_;
  Child child_;
};

// This process's descriptor of the file, -1 when none.
int descriptor_of(const fs::path& file) {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd", error)) {
    std::error_code not_it;
    if (fs::equivalent(entry.path(), file, not_it)) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// The `nth` system call `nr` of this thread on the descriptor from now on
// stops at its entry (a seccomp user notification) until a byte comes
// through `go_on`; the byte through `reached` tells the test it stands
// there. What another process does meanwhile comes between what the caller
// did before and the call. The other such calls pass at once. False where
// the kernel has no such filter.
bool stop_at_call(int nr, int fd, int nth, int reached, int go_on) {
  sock_filter program[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(program)), program};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  const int listener =
      static_cast<int>(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &filter));
  if (listener < 0) return false;
  std::thread([=] {
    for (int call = 1;; ++call) {
      seccomp_notif request{};
      while (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &request) != 0)
        if (errno != EINTR) return;
      if (call == nth) {
        const char byte = '.';
        (void)!::write(reached, &byte, 1);
        (void)byte_arrives(go_on, 30);
      }
      seccomp_notif_resp response{};
      response.id = request.id;
      response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
      (void)::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
    }
  }).detach();
  return true;
}

// A record that does not fit (the file size limit, a full disk) is cut: the
// part that reached the file is taken back under the lock and the reason is
// returned. The next record with room lands on a line of its own.
TEST(ProtocolFile, ARecordThatDoesNotFitIsTakenBackWhole) {
  enum class Cause { SizeLimit, FullDisk };
  for (const Cause cause : {Cause::SizeLimit, Cause::FullDisk}) {
    SCOPED_TRACE(cause == Cause::SizeLimit ? "the file size limit" : "a full disk");
    TempHome home;
    std::optional<SmallDisk> disk;
    if (cause == Cause::FullDisk) {
      disk.emplace(home.path() / "PROT", 64 * 1024);
      if (!disk->mounted()) {
        std::cout << "  (no right to mount a small disk on this machine: its case is left out)\n";
        continue;
      }
    }
    // 40 bytes of the next record fit in the file's last block.
    const std::string first_line(4096 - 40 - 1, 'f');
    home.write("PROT/PROTOCOL.TXT", first_line + "\n");
    const fs::path file = home.prot("PROTOCOL.TXT");
    ProtocolFile f(process_note());
    ASSERT_TRUE(f.open(file));
    std::optional<std::string> fault;
    {
      std::optional<FileSizeLimit> limit;
      if (cause == Cause::SizeLimit)
        limit.emplace(4096);
      else
        disk->fill();
      fault = f.append(RECORD);
    }
    EXPECT_EQ(fault, cause == Cause::SizeLimit ? TOO_LARGE : "No space left on device");
    EXPECT_EQ(text_of(file), first_line + "\n") << "the cut part stays";
    // Room again: the next record lands on a line of its own.
    if (disk) disk->make_room();
    EXPECT_EQ(f.append("next"), NO_FAULT);
    EXPECT_EQ(described(f.close()), clean_end());
    EXPECT_EQ(text_of(file), first_line + "\nnext\n");
  }
}

// Two runs append to one protocol file. The records of one of them are cut
// by its file size limit (half a record fits) and taken back, again and
// again, while the other run appends its records: no take-back cuts one of
// them.
TEST(ProtocolFile, TakingBackARecordNeverCutsAnotherRunsRecords) {
  TempHome home;
  const std::string first_line(4095, 'h');
  home.write("PROT/PROTOCOL.TXT", first_line + "\n");
  const fs::path file = home.prot("PROTOCOL.TXT");
  Pipe opened, stop;
  Child cutting([&] {
    cut_every_record(file, stop, &opened, 0us);
    return 0;
  });
  ASSERT_TRUE(cutting.started());
  ASSERT_TRUE(byte_arrives(opened.read, 30));
  const int RECORDS = 3000;
  Child appending([&] {
    ProtocolFile f(process_note());
    if (!f.open(file)) return 2;
    for (int i = 0; i < RECORDS; ++i)
      if (f.append("record " + std::to_string(i))) return 1;
    const ProtocolEnd end = f.close();
    return end.fault || end.appended_without_lock > 0 ? 4 : 0;
  });
  ASSERT_TRUE(appending.started());
  const std::optional<int> appended = appending.wait(60);
  stop.send();
  const std::optional<int> cut = cutting.wait(60);
  ASSERT_TRUE(appended && WIFEXITED(*appended)) << "the appending run hangs or was killed";
  EXPECT_EQ(WEXITSTATUS(*appended), 0);
  ASSERT_TRUE(cut && WIFEXITED(*cut)) << "the cutting run hangs or was killed";
  EXPECT_EQ(WEXITSTATUS(*cut), 0) << "its records were not cut";

  std::string expected = first_line + "\n";
  for (int i = 0; i < RECORDS; ++i) expected += "record " + std::to_string(i) + "\n";
  const std::string text = text_of(file);
  EXPECT_EQ(text.size(), expected.size());
  EXPECT_TRUE(text == expected) << testing::line_diff(expected, text);
}

// Three runs append to one protocol file while a fourth has each of its
// records cut by its file size limit and takes it back, again and again.
// Either another process holds the runs' lock at first, for longer than the
// runs wait in all, and lets go only after every run has spent its wait: the
// runs then go on with one try for the lock per record, their records
// pending whenever another run has it. Or a reader holds the file (flock -s)
// throughout, which delays no run. Every record of the three arrives whole,
// once and in its run's order, and nothing of the fourth's stays.
TEST(ProtocolFile, RunsWhoseWaitIsSpentLoseNoRecordToAnotherRunsTakeBack) {
  for (const LockKind held : {LockKind::Ofd, LockKind::FlockShared}) {
    SCOPED_TRACE(held == LockKind::Ofd ? "the runs' lock held at first" : "a reader holds the file throughout");
    TempHome home;
    home.write("PROT/PROTOCOL.TXT", EARLIER);
    const fs::path file = home.prot("PROTOCOL.TXT");
    LockHolder holder(file, held);
    ASSERT_TRUE(holder.holding());
    Pipe stop;
    Child cutting([&] {
      // A run computes between two records; one that held the lock all the
      // time would leave the others no chance but at their end.
      cut_every_record(file, stop, nullptr, 200us);
      return 0;
    });
    ASSERT_TRUE(cutting.started());
    const int RUNS = 3, RECORDS = 400;
    auto record = [](int run, int i) { return run_name(run) + " " + std::to_string(i); };
    Pipe spent, go_on, appended, may_close;
    std::vector<std::unique_ptr<Child>> runs;
    for (int run = 0; run < RUNS; ++run)
      runs.push_back(std::make_unique<Child>([&, run] {
        go_on.close_write();
        may_close.close_write();
        ProtocolFile f(process_note());
        if (!f.open(file)) return 2;
        for (int i = 0; i < RECORDS; ++i) {
          if (f.append(record(run, i))) return 1;
          ::usleep(50);
          // The first record spent the wait where the lock is held; the
          // others come once it is free.
          if (i == 0) {
            spent.send();
            if (!byte_arrives(go_on.read, 30)) return 3;
          }
        }
        // The last pending records go out at the end, with the lock, once
        // the cutting run is gone.
        appended.send();
        if (!byte_arrives(may_close.read, 60)) return 4;
        return f.close().fault ? 5 : 0;
      }));
    for (int run = 0; run < RUNS; ++run) ASSERT_TRUE(byte_arrives(spent.read, 30)) << "a run never spent its wait";
    if (held == LockKind::Ofd) {
      EXPECT_TRUE(holder.release());
    }
    for (int run = 0; run < RUNS; ++run) go_on.send();
    for (int run = 0; run < RUNS; ++run) ASSERT_TRUE(byte_arrives(appended.read, 60)) << "a run hangs";
    stop.send();
    const std::optional<int> cut = cutting.wait(60);
    ASSERT_TRUE(cut && WIFEXITED(*cut)) << "the cutting run hangs or was killed";
    EXPECT_EQ(WEXITSTATUS(*cut), 0) << "its records were not cut";
    for (int run = 0; run < RUNS; ++run) may_close.send();
    for (int run = 0; run < RUNS; ++run) {
      const std::optional<int> status = runs[run]->wait(60);
      ASSERT_TRUE(status && WIFEXITED(*status)) << "run " << run_name(run) << " hangs or was killed";
      EXPECT_EQ(WEXITSTATUS(*status), 0) << "run " << run_name(run);
    }
    expect_records_of_runs(text_of(file), "earlier run", RUNS, RECORDS, record);
    if (held == LockKind::FlockShared) {
      EXPECT_TRUE(holder.release());
    }
  }
}

// A reader holding the protocol file with flock, shared as "flock -s" takes
// it or even exclusively, does not hold the runs' lock: it delays no run,
// and a record cut beside it is taken back.
TEST(ProtocolFile, AFlockOnTheFileDelaysNoRun) {
  for (const LockKind held : {LockKind::FlockShared, LockKind::FlockExclusive}) {
    SCOPED_TRACE(held == LockKind::FlockShared ? "flock -s" : "flock -x");
    TempHome home;
    home.write("PROT/PROTOCOL.TXT", EARLIER);
    const fs::path file = home.prot("PROTOCOL.TXT");
    LockHolder holder(file, held);
    ASSERT_TRUE(holder.holding());

    ProtocolFile f(process_note());
    ASSERT_TRUE(f.open(file));
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(f.append("record " + std::to_string(i)), NO_FAULT);
    EXPECT_LT(Clock::now() - start, 1s);
    const std::string five = EARLIER + "record 1\nrecord 2\nrecord 3\nrecord 4\nrecord 5\n";
    EXPECT_EQ(text_of(file), five);
    std::optional<std::string> fault;
    {
      FileSizeLimit limit(five.size() + 4);
      fault = f.append("cut record");
    }
    EXPECT_EQ(fault, TOO_LARGE);
    EXPECT_EQ(f.append("after the cut"), NO_FAULT);
    EXPECT_EQ(described(f.close()), clean_end());
    EXPECT_EQ(text_of(file), five + "after the cut\n");
    EXPECT_TRUE(holder.release());
  }
}

// Another program holds a lock on the file (a hung run's OFD lock, lockf):
// it delays a run PROTOCOL_LOCK_WAIT in all, however many records. The
// records that find no lock are pending, no fault, and go out first, in
// order, ahead of the next record once the lock is free. Held again until
// the end, close() gives them PROTOCOL_LAST_TRY and appends them all the
// same, telling their count.
void lock_wait_case(const TempHome& home, LockKind kind, Checks& check) {
  const fs::path file = home.prot("PROTOCOL.TXT");
  ProtocolFile f(process_note());
  if (!check(f.open(file), "the file opens")) return;
  std::string expected = EARLIER;
  {
    LockHolder holder(file, kind);
    if (!check(holder.holding(), "the holder has its lock")) return;
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= 20; ++i) {
      check(f.append("record " + std::to_string(i)) == NO_FAULT, "a pending record is no fault");
      expected += "record " + std::to_string(i) + "\n";
    }
    const Clock::duration waited = Clock::now() - start;
    check(waited >= PROTOCOL_LOCK_WAIT - 100ms && waited < PROTOCOL_LOCK_WAIT + 1s,
          "20 records waited " + in_ms(waited) + " for the lock in all");
    check.equal(text_of(file), EARLIER, "appended without the lock");
    check(holder.release(), "the holder ends");
  }
  check(f.append("next") == NO_FAULT, "the next record is appended");
  expected += "next\n";
  check.equal(text_of(file), expected, "the pending records before the next one");

  LockHolder holder(file, kind);
  if (!check(holder.holding(), "the holder has its lock again")) return;
  Clock::time_point start = Clock::now();
  check(f.append("end 1") == NO_FAULT && f.append("end 2") == NO_FAULT, "pending records are no fault");
  check(Clock::now() - start < 1s, "records waited " + in_ms(Clock::now() - start) + " with the wait spent");
  check.equal(text_of(file), expected, "appended without the lock before the end");
  start = Clock::now();
  check.ended(f.close(), 2, "the end while the lock is held");
  const Clock::duration last_try = Clock::now() - start;
  check(last_try >= PROTOCOL_LAST_TRY && last_try < 2s, "the last try took " + in_ms(last_try));
  expected += "end 1\nend 2\n";
  check.equal(text_of(file), expected, "the records appended at the end");

  // The file opened again: the run's wait stays spent.
  check(f.open(file), "the file opens again");
  start = Clock::now();
  check(f.append("again") == NO_FAULT, "a pending record is no fault");
  check(Clock::now() - start < 1s, "the record waited " + in_ms(Clock::now() - start) + " after the wait was spent");
  check.ended(f.close(), 1, "the end of the file opened again");
  check.equal(text_of(file), expected + "again\n", "the record appended at the end");
  check(holder.release(), "the holder ends");
}

TEST(ProtocolFile, AnotherProgramsLockDelaysARunAtMostTheLockWaitInAll) {
  struct Case {
    const char* what;
    LockKind kind;
  } cases[] = {{"an OFD lock (a run that hangs)", LockKind::Ofd}, {"a record lock (lockf)", LockKind::Record}};
  // The cases wait at the same time.
  std::vector<std::unique_ptr<TempHome>> homes;
  std::vector<std::unique_ptr<CheckedChild>> runs;
  for (const Case& c : cases) {
    homes.push_back(std::make_unique<TempHome>());
    const TempHome& home = *homes.back();
    home.write("PROT/PROTOCOL.TXT", EARLIER);
    runs.push_back(std::make_unique<CheckedChild>([&](Checks& check) {
      lock_wait_case(home, c.kind, check);
      return 0;
    }));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    runs[i]->finish(60);
  }
}

// The run's record was cut and could not be taken back (ftruncate refused):
// only this run knows that the file ends inside a line. Its pending records,
// appended at the end without the lock, start a line of their own.
TEST(ProtocolFile, ACutThatStaysIsFollowedOnALineOfItsOwnByRecordsAppendedWithoutTheLock) {
  TempHome home;
  const fs::path file = home.prot("PROTOCOL.TXT");
  CheckedChild run([&](Checks& check) {
    if (!testing::refuse_calls({{SYS_ftruncate, EPERM}})) return SKIPPED;
    ProtocolFile f(process_note());
    if (!check(f.open(file), "the file opens")) return 0;
    check(f.append("A 1") == NO_FAULT, "the first record is appended");
    {
      FileSizeLimit limit(4 + 4);
      check(f.append("A cut record") == TOO_LARGE, "the record is cut");
    }
    check.equal(text_of(file), "A 1\nA cu", "the cut stays");
    LockHolder holder(file, LockKind::Ofd);
    if (!check(holder.holding(), "the holder has the lock")) return 0;
    process_note().note(SIGTERM);  // the wait ends at once
    check(f.append("A 2") == NO_FAULT, "a pending record is no fault");
    check.ended(f.close(), 1, "the end while the lock is held");
    check.equal(text_of(file), "A 1\nA cu\nA 2\n", "the record appended at the end");
    check(holder.release(), "the holder ends");
    return 0;
  });
  if (run.finish(30) == Outcome::Skipped) GTEST_SKIP() << "no system-call filter on this machine";
}

// Run A holds the runs' lock: its record was cut and it is about to take the
// part back. Run B spends its wait meanwhile: its records are pending, and
// none is appended while A's part may still go, so none goes with it. Once
// A has let go, B's next record brings them all.
TEST(ProtocolFile, ARunWhoseWaitIsSpentNeverAppendsWhileAnotherTakesItsRecordBack) {
  TempHome home;
  home.write("PROT/PROTOCOL.TXT", "A 1\n");
  const fs::path file = home.prot("PROTOCOL.TXT");
  ProtocolFile b(process_note());
  ASSERT_TRUE(b.open(file));
  RunTakingItsCutBack a(file);
  ASSERT_TRUE(a.cut());
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(b.append("B " + std::to_string(i)), NO_FAULT);
  EXPECT_EQ(text_of(file), "A 1\nA cut rec");
  EXPECT_TRUE(a.take_back()) << "B appended while A held the lock";
  EXPECT_TRUE(a.release());
  EXPECT_EQ(b.append("B 4"), NO_FAULT);
  EXPECT_EQ(described(b.close()), clean_end());
  EXPECT_EQ(text_of(file), "A 1\nB 1\nB 2\nB 3\nB 4\n");
}

// At the end of a run, records appended without the lock start a line of
// their own wherever the file ends inside a line: behind a line that an
// earlier run left cut, and behind another run's record that its file size
// limit cut as that run, too, appended without the lock, where nothing is
// taken back. Another program holds the lock throughout (lockf).
TEST(ProtocolFile, RecordsAppendedWithoutTheLockNeverContinueACutLine) {
  struct Case {
    const char* what;
    std::string earlier;
    bool other_run_cut;
    std::string expected;
  } cases[] = {
      {"a line an earlier run left cut", "an old line without end", false, "an old line without end\nB 1\nB 2\n"},
      {"another run's record cut by its file size limit", EARLIER, true, EARLIER + "A r\nB 1\nB 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.write("PROT/PROTOCOL.TXT", c.earlier);
    const fs::path file = home.prot("PROTOCOL.TXT");
    LockHolder holder(file, LockKind::Record);
    ASSERT_TRUE(holder.holding());
    SignalNote noted;  // the runs' waits for the lock end at once
    noted.note(SIGTERM);
    if (c.other_run_cut) {
      ProtocolFile a(noted);
      ASSERT_TRUE(a.open(file));
      EXPECT_EQ(a.append("A record"), NO_FAULT);
      FileSizeLimit limit(c.earlier.size() + 3);
      EXPECT_EQ(a.close().fault, TOO_LARGE);
    }
    ProtocolFile b(noted);
    ASSERT_TRUE(b.open(file));
    EXPECT_EQ(b.append("B 1"), NO_FAULT);
    EXPECT_EQ(b.append("B 2"), NO_FAULT);
    EXPECT_EQ(described(b.close()), clean_end(2));
    EXPECT_EQ(escaped(text_of(file)), escaped(c.expected));
    EXPECT_TRUE(holder.release());
  }
}

// At its end run B appends its pending records without the lock, which run A
// holds: A's record was cut, and A takes the part back after B has read the
// file's last byte, the part's, and before B's write. B's records start with
// a line end all the same, which then stands alone as an empty line: the
// price of never gluing a record to a cut line. Every record stays whole on
// a line of its own.
TEST(ProtocolFile, RecordsAppendedWithoutTheLockMayLeaveAnEmptyLineWhereAnotherRunTakesItsPartBack) {
  TempHome home;
  home.write("PROT/PROTOCOL.TXT", "A 1\n");
  const fs::path file = home.prot("PROTOCOL.TXT");
  RunTakingItsCutBack a(file);
  ASSERT_TRUE(a.cut());
  Pipe writing, go_on;
  CheckedChild b([&](Checks& check) {
    ProtocolFile f(process_note());
    if (!check(f.open(file), "the file opens")) return 0;
    process_note().note(SIGTERM);  // the wait ends at once
    check(f.append("B 1") == NO_FAULT && f.append("B 2") == NO_FAULT, "pending records are no fault");
    if (!stop_at_call(SYS_write, descriptor_of(file), 1, writing.write, go_on.read)) return SKIPPED;
    check.ended(f.close(), 2, "the end while A holds the lock");
    return 0;
  });
  writing.close_write();
  go_on.close_read();
  if (byte_arrives(writing.read, 30)) {
    EXPECT_TRUE(a.take_back()) << "B's records came before A took its part back";
    go_on.send();
  }
  if (b.finish(30) == Outcome::Skipped) GTEST_SKIP() << "no seccomp user notification on this machine";
  EXPECT_TRUE(a.release());
  EXPECT_EQ(text_of(file), "A 1\n\nB 1\nB 2\n");
}

// Run A holds the runs' lock and its record is cut: the first write() took a
// part, the next one is refused. In between, run B at its end appends its
// pending records without the lock. A finds the file no longer ending with
// its part and leaves it: taking it back would cut B's records.
TEST(ProtocolFile, ATakeBackNeverCutsRecordsAppendedWithoutTheLockMeanwhile) {
  TempHome home;
  const fs::path file = home.prot("PROTOCOL.TXT");
  Pipe cut, go_on;
  CheckedChild a([&](Checks& check) {
    cut.close_read();
    go_on.close_write();
    ProtocolFile f(process_note());
    if (!check(f.open(file), "the file opens")) return 0;
    check(f.append("A 1") == NO_FAULT, "A 1 is appended");
    if (!stop_at_call(SYS_write, descriptor_of(file), 2, cut.write, go_on.read)) return SKIPPED;
    {
      FileSizeLimit limit(4 + 3);
      check(f.append("A cut record") == TOO_LARGE, "the record is cut");
    }
    check(f.append("A 2") == NO_FAULT, "A 2 is appended");
    check.ended(f.close(), 0, "A's end");
    return 0;
  });
  cut.close_write();
  go_on.close_read();
  if (byte_arrives(cut.read, 30)) {
    EXPECT_EQ(text_of(file), "A 1\nA c");
    CheckedChild b([&](Checks& check) {
      ProtocolFile f(process_note());
      if (!check(f.open(file), "the file opens")) return 0;
      process_note().note(SIGTERM);  // the wait ends at once
      check(f.append("B 1") == NO_FAULT && f.append("B 2") == NO_FAULT, "pending records are no fault");
      check.ended(f.close(), 2, "the end while A holds the lock");
      return 0;
    });
    b.finish(30);
    go_on.send();
  }
  if (a.finish(30) == Outcome::Skipped) GTEST_SKIP() << "no seccomp user notification on this machine";
  // A's part stays, and B's records start a line of their own behind it.
  EXPECT_EQ(escaped(text_of(file)), escaped("A 1\nA c\nB 1\nB 2\nA 2\n"));
}

// On a file system without locks a record cut by the file size limit stays:
// the bytes behind the record's start might be another run's. Only its run
// knows the file ends inside a line; every run's next record starts a line
// of its own all the same, whether that run has locks (and reads the file's
// last byte under the lock) or has none either, and the cut run's own next
// record adds no empty line behind another's.
TEST(ProtocolFile, ACutWithoutLocksStaysAndEveryRunsNextRecordStartsALineOfItsOwn) {
  for (const bool b_has_locks : {true, false}) {
    SCOPED_TRACE(b_has_locks ? "the other run has locks" : "no run has locks");
    TempHome home;
    const fs::path file = home.prot("PROTOCOL.TXT");
    ProtocolFile b(process_note());
    ASSERT_TRUE(b.open(file));
    EXPECT_EQ(b.append("B 1"), NO_FAULT);
    Pipe cut, go_on;
    CheckedChild run([&](Checks& check) {
      go_on.close_write();
      if (!testing::refuse_calls({{SYS_flock, ENOLCK}, {SYS_fcntl, ENOLCK}})) return SKIPPED;
      ProtocolFile a(process_note()), lockless_b(process_note());
      if (!check(a.open(file) && lockless_b.open(file), "the file opens")) return 0;
      {
        FileSizeLimit limit(4 + 4);
        check(a.append("A cut record") == TOO_LARGE, "the record is cut");
      }
      check.equal(text_of(file), "B 1\nA cu", "the cut stays");
      if (!b_has_locks) check(lockless_b.append("B 2") == NO_FAULT, "B 2 is appended");
      cut.send();
      if (!check(byte_arrives(go_on.read, 30), "the test goes on")) return 0;
      check(a.append("A 2") == NO_FAULT, "A 2 is appended");
      check.ended(a.close(), 0, "A's end");
      check.ended(lockless_b.close(), 0, "B's end");
      return 0;
    });
    cut.close_write();
    if (byte_arrives(cut.read, 30)) {
      if (b_has_locks) {
        EXPECT_EQ(b.append("B 2"), NO_FAULT);
      }
      go_on.send();
    }
    if (run.finish(30) == Outcome::Skipped) GTEST_SKIP() << "no system-call filter on this machine";
    EXPECT_EQ(described(b.close()), clean_end());
    EXPECT_EQ(text_of(file), "B 1\nA cu\nB 2\nA 2\n");
  }
}

// Where the kernel refuses OFD locks, flock(LOCK_EX) is the runs' lock. Eight
// runs find it held by another process past their wait, so all their
// records are pending; they end at the same moment and append them without
// the lock, side by side: each run's records once, in order, and no two
// records on one line.
TEST(ProtocolFile, RunsWithoutOfdLocksEndingTogetherAppendTheirPendingRecordsWhole) {
  TempHome home;
  home.write("PROT/PROTOCOL.TXT", EARLIER);
  const fs::path file = home.prot("PROTOCOL.TXT");
  LockHolder holder(file, LockKind::FlockExclusive);
  ASSERT_TRUE(holder.holding());
  const int RUNS = 8, RECORDS = 200;
  // Records of several blocks in all: a write of them is no instant.
  auto record = [](int run, int i) { return run_name(run) + " " + std::to_string(i) + " " + std::string(70, 'r'); };
  // Made after the holder started: its process has no end of the pipe that
  // releases the runs.
  Pipe pending, all_end;
  std::vector<std::unique_ptr<CheckedChild>> runs;
  for (int run = 0; run < RUNS; ++run)
    runs.push_back(std::make_unique<CheckedChild>([&, run](Checks& check) {
      all_end.close_write();
      if (!testing::refuse_calls({{SYS_fcntl, EINVAL}})) return SKIPPED;
      ProtocolFile f(process_note());
      if (!check(f.open(file), "the file opens")) return 0;
      for (int i = 0; i < RECORDS; ++i) check(f.append(record(run, i)) == NO_FAULT, "a pending record is no fault");
      pending.send();
      if (!check(hangs_up(all_end.read, 60), "the test releases the runs")) return 0;
      check.ended(f.close(), RECORDS, "the end while the flock is held");
      return 0;
    }));
  pending.close_write();
  bool all_pending = true;
  for (int run = 0; run < RUNS && all_pending; ++run) all_pending = byte_arrives(pending.read, 30);
  EXPECT_TRUE(all_pending) << "a run hangs or has no records pending";
  EXPECT_EQ(text_of(file), EARLIER) << "appended without the lock before the end";
  all_end.close_write();
  bool skipped = false;
  for (int run = 0; run < RUNS; ++run) {
    SCOPED_TRACE("run " + run_name(run));
    skipped |= runs[run]->finish(30) == Outcome::Skipped;
  }
  EXPECT_TRUE(holder.release());
  if (skipped) GTEST_SKIP() << "no system-call filter on this machine";
  expect_records_of_runs(text_of(file), "earlier run", RUNS, RECORDS, record);
}

// A noted ending signal ends the wait for the lock at once: the record is
// pending. The end still gives the pending records their last try: they go
// out with the lock where it is free by then, else without it.
TEST(ProtocolFile, ANotedEndingSignalEndsTheLockWaitButNotTheLastTry) {
  TempHome home;
  home.write("PROT/PROTOCOL.TXT", EARLIER);
  const fs::path file = home.prot("PROTOCOL.TXT");
  CheckedChild run([&](Checks& check) {
    LockHolder holder(file, LockKind::Ofd);
    if (!check(holder.holding(), "the holder has the lock")) return 0;
    ProtocolFile f(process_note());
    if (!check(f.open(file), "the file opens")) return 0;
    process_note().note(SIGTERM);
    Clock::time_point start = Clock::now();
    check(f.append("r 1") == NO_FAULT, "a pending record is no fault");
    check(Clock::now() - start < 1s, "the record waited " + in_ms(Clock::now() - start) + " with a signal noted");
    check.equal(text_of(file), EARLIER, "appended without the lock");
    start = Clock::now();
    check.ended(f.close(), 1, "the end while the lock is held");
    const Clock::duration last_try = Clock::now() - start;
    check(last_try >= PROTOCOL_LAST_TRY && last_try < 2s, "the last try took " + in_ms(last_try));
    check.equal(text_of(file), EARLIER + "r 1\n", "the record appended at the end");

    check(f.open(file), "the file opens again");
    check(f.append("r 2") == NO_FAULT, "a pending record is no fault");
    check(holder.release(), "the holder ends");
    check.ended(f.close(), 0, "the end after the lock was let go");
    check.equal(text_of(file), EARLIER + "r 1\nr 2\n", "the record appended at the end");
    return 0;
  });
  run.finish(30);
}

// Whether the process sleeps in ppoll(), the wait between tries for the lock.
bool sleeps_in_ppoll(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string call;
  return in >> call && call == std::to_string(SYS_ppoll);
}

// An ending signal that comes while a run waits for the lock ends the wait:
// whether it comes before the run looks at the note, while the run sleeps
// between two tries, or at any moment (no lost wake-up). The record is
// pending and appended at the end.
TEST(ProtocolFile, AnEndingSignalDuringTheLockWaitEndsItAtOnce) {
  enum class When { BeforeTheAppend, WhileItSleeps, AnyMoment };
  struct Case {
    const char* what;
    When when;
  } cases[] = {{"before the append", When::BeforeTheAppend},
               {"while the run sleeps between two tries", When::WhileItSleeps},
               {"at any moment", When::AnyMoment}};
  TempHome home;
  home.write("PROT/PROTOCOL.TXT", EARLIER);
  const fs::path file = home.prot("PROTOCOL.TXT");
  LockHolder holder(file, LockKind::Ofd);
  ASSERT_TRUE(holder.holding());
  std::vector<std::unique_ptr<Pipe>> ready;
  std::vector<std::unique_ptr<CheckedChild>> runs;
  for (const Case& c : cases) {
    ready.push_back(std::make_unique<Pipe>());
    const Pipe& about_to_append = *ready.back();
    runs.push_back(std::make_unique<CheckedChild>([&](Checks& check) {
      process_setup();
      ProtocolFile f(process_note());
      if (!check(f.open(file), "the file opens")) return 0;
      about_to_append.send();
      if (c.when == When::BeforeTheAppend) {
        const Clock::time_point deadline = Clock::now() + 30s;
        while (process_note().signal() == 0 && Clock::now() < deadline) ::usleep(1000);
      }
      const Clock::time_point start = Clock::now();
      check(f.append(c.what) == NO_FAULT, "a pending record is no fault");
      const Clock::duration waited = Clock::now() - start;
      check(waited < PROTOCOL_LOCK_WAIT - 500ms, "the record waited " + in_ms(waited) + " for the lock");
      check(process_note().signal() == SIGTERM, "SIGTERM is noted");
      check.ended(f.close(), 1, "the end while the lock is held");
      return 0;
    }));
    ready.back()->close_write();
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    ASSERT_TRUE(byte_arrives(ready[i]->read, 30));
    if (cases[i].when == When::WhileItSleeps) {
      const Clock::time_point deadline = Clock::now() + 30s;
      while (!sleeps_in_ppoll(runs[i]->pid()) && Clock::now() < deadline) ::usleep(200);
    }
    ASSERT_EQ(::kill(runs[i]->pid(), SIGTERM), 0);
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    runs[i]->finish(30);
  }
  EXPECT_TRUE(holder.release());
  const std::string text = text_of(file);
  for (const Case& c : cases) EXPECT_NE(text.find(std::string("\n") + c.what + "\n"), std::string::npos) << c.what;
}

TEST(ProtocolFile, ASecondCloseOrAnAppendAfterTheCloseTouchesNothing) {
  TempHome home;
  const fs::path file = home.prot("PROTOCOL.TXT");
  ProtocolFile f(process_note());
  EXPECT_EQ(f.append("before the open"), NO_FAULT);
  EXPECT_EQ(described(f.close()), clean_end());
  ASSERT_TRUE(f.open(file));
  const int fd = descriptor_of(file);
  EXPECT_EQ(f.append("record"), NO_FAULT);
  EXPECT_EQ(described(f.close()), clean_end());
  EXPECT_FALSE(f.is_open());
  // The descriptor the file had now belongs to another file.
  const int other = ::open(file.c_str(), O_RDONLY);
  ASSERT_EQ(other, fd);
  EXPECT_EQ(described(f.close()), clean_end());
  EXPECT_EQ(f.append("after the close"), NO_FAULT);
  EXPECT_NE(::fcntl(other, F_GETFD), -1) << "the second close closed another file";
  ::close(other);
  EXPECT_EQ(text_of(file), "record\n");
}

TEST(ProtocolFile, NoRegularFileIsOpened) {
  TempHome home;
  ASSERT_EQ(::mkfifo(home.prot("FIFO.TXT").c_str(), 0644), 0);
  fs::create_directory(home.prot("FOLDER.TXT"));
  Deadline deadline(10);
  for (const char* name : {"FIFO.TXT", "FOLDER.TXT", "MISSING/PROTOCOL.TXT"}) {
    ProtocolFile f(process_note());
    EXPECT_FALSE(f.open(home.prot(name))) << name;
    EXPECT_FALSE(f.is_open()) << name;
  }
}

TEST(ProtocolFile, ControlCharactersBecomeBlanks) {
  TempHome home;
  ProtocolFile f(process_note());
  ASSERT_TRUE(f.open(home.prot("PROTOCOL.TXT")));
  EXPECT_EQ(f.append(std::string("a\0b\rc\td\x1b" "e\x7f" "f\nf\xc3\xa4", 15)), NO_FAULT);
  EXPECT_EQ(described(f.close()), clean_end());
  // Bytes of other characters (here an UTF-8 umlaut) stay as they are.
  EXPECT_EQ(home.read("PROT/PROTOCOL.TXT"), "a b c d e f f\xc3\xa4\n");
}

TEST(ProtocolFile, AFileEndingInACutLineGetsTheNextRecordOnALineOfItsOwn) {
  TempHome home;
  home.write("PROT/PROTOCOL.TXT", "  Yr: 2026 cut off here");
  ProtocolFile f(process_note());
  ASSERT_TRUE(f.open(home.prot("PROTOCOL.TXT")));
  EXPECT_EQ(f.append("header"), NO_FAULT);
  EXPECT_EQ(f.append("record"), NO_FAULT);
  EXPECT_EQ(described(f.close()), clean_end());
  EXPECT_EQ(home.read("PROT/PROTOCOL.TXT"), "  Yr: 2026 cut off here\nheader\nrecord\n");
}

// A file the run may write but not read is appended to all the same.
TEST(ProtocolFile, AFileTheRunMayOnlyWriteIsAppendedTo) {
  TempHome home;
  home.write("PROT/PROTOCOL.TXT", EARLIER);
  const fs::path file = home.prot("PROTOCOL.TXT");
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write);
  fs::permissions(home.path() / "PROT", fs::perms::all);
  const int result = testing::run_unprivileged([&] {
    ProtocolFile f(process_note());
    if (!f.open(file)) return 1;
    if (f.append("record")) return 2;
    return f.close().fault ? 3 : 0;
  });
  if (result < 0) GTEST_SKIP() << "no unprivileged user to run as on this machine";
  EXPECT_EQ(result, 0);
  EXPECT_EQ(text_of(file), EARLIER + "record\n");
}

}  // namespace
}  // namespace orva
