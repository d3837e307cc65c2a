// The built program started as a shell starts it, under a harsh process
// environment: a standard descriptor closed, a file size limit, a reader of
// its output that has gone away, standard input or output left non-blocking
// by another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.hpp"
#include "support/session.hpp"

namespace orva {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::TempHome;

// How the program is started.
struct Start {
  int closed = -1;                          // a standard descriptor closed, or none
  rlim_t file_size_limit = RLIM_INFINITY;  // in bytes
  bool reader_gone = false;                // standard output a pipe nobody reads
  // Standard input a non-blocking pipe, each typed line sent in two pieces
  // (its first character, then the rest) with a pause before each.
  bool nonblocking_input = false;
  // Standard output and error non-blocking pipes; the output is read only
  // once the program has filled its pipe.
  bool nonblocking_output = false;
};

struct ProgramRun {
  bool ended = false;  // within the time allowed
  int status = -1;     // the wait status
  std::string output, notes;
  bool exited_with(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
};

// Reads both pipes to their ends, for at most `seconds`.
void read_both(int out, int err, std::string& output, std::string& notes, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::vector<pollfd> open = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[] = {&output, &notes};
  while ((open[0].fd >= 0 || open[1].fd >= 0) && std::chrono::steady_clock::now() < deadline) {
    if (::poll(open.data(), open.size(), 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (open[i].fd < 0 || !(open[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[4096];
      const ssize_t n = ::read(open[i].fd, buffer, sizeof buffer);
      if (n > 0)
        into[i]->append(buffer, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR)
        open[i].fd = -1;
    }
  }
}

bool make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Sends the typed lines as a slow typist does, with a pause before the first
// character of each line and one before the rest of it. A program that has
// ended early makes the writes fail, not the test.
void type_slowly(int fd, const std::string& input) {
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &old);
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t end = std::min(input.find('\n', at), input.size() - 1) + 1;
    for (const std::string& piece : {input.substr(at, 1), input.substr(at + 1, end - at - 1)}) {
      if (piece.empty()) continue;
      ::usleep(100 * 1000);
      (void)!::write(fd, piece.data(), piece.size());
    }
    at = end;
  }
  ::sigaction(SIGPIPE, &old, nullptr);
}

// Waits, for at most `seconds`, until the pipe is full but for a page, and
// then a moment more, so that the writer finds it full.
void wait_until_full(int fd, int seconds) {
  const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int waiting = 0;
  while (capacity > 0 && ::ioctl(fd, FIONREAD, &waiting) == 0 && waiting < capacity - 4096 &&
         std::chrono::steady_clock::now() < deadline)
    ::usleep(1000);
  ::usleep(100 * 1000);
}

// Runs the program on the typed lines with the data folder `home`. Output
// and notes come through pipes, which no file size limit cuts.
ProgramRun run_program(const std::string& input, const TempHome& home, const Start& start = {}) {
  ProgramRun run;
  const fs::path typed = home.path() / "typed-lines";
  home.write("typed-lines", input);
  testing::Pipe out, err, typing;
  if (start.reader_gone) out.close_read();
  Child program([&] {
    const int in = start.nonblocking_input ? typing.read : ::open(typed.c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(out.write, 1) < 0 || ::dup2(err.write, 2) < 0) return 126;
    if (start.nonblocking_input && !make_nonblocking(0)) return 126;
    if (start.nonblocking_output && (!make_nonblocking(1) || !make_nonblocking(2))) return 126;
    if (start.closed >= 0) ::close(start.closed);
    const rlimit limit{start.file_size_limit, start.file_size_limit};
    if (start.file_size_limit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
    return testing::exec_program(home);
  });
  out.close_write();
  err.close_write();
  typing.close_read();
  if (!program.started()) return run;
  if (start.nonblocking_input) type_slowly(typing.write, input);
  typing.close_write();
  if (start.nonblocking_output) wait_until_full(out.read, 30);
  if (start.reader_gone) {
    std::string none;
    read_both(-1, err.read, none, run.notes, 60);
  } else {
    read_both(out.read, err.read, run.output, run.notes, 60);
  }
  const std::optional<int> status = program.wait(60);
  run.ended = status.has_value();
  run.status = status.value_or(-1);
  return run;
}

// The program running on typed lines that stay open: it waits at its
// question for more until the test types them, ends the input or sends it a
// signal. Its output is read as the test waits for it.
class RunningProgram {
 public:
  // Where its output goes.
  enum class Screen {
    Read,      // a pipe the test reads
    Small,     // a pipe of one page (4 KiB) the test reads
    Unread,    // a pipe nobody reads, which fills
    Gone,      // a pipe whose reader has gone away
    Nowhere,   // started without standard output: /dev/null
  };
  explicit RunningProgram(const TempHome& home, Screen screen = Screen::Read)
      : screen_(screen), program_([&] {
          if (::dup2(typing_.read, 0) < 0 || ::dup2(err_.write, 2) < 0) return 126;
          if (screen == Screen::Nowhere)
            ::close(1);
          else if (::dup2(out_.write, 1) < 0)
            return 126;
          return testing::exec_program(home);
        }) {
    if (screen == Screen::Small) ::fcntl(out_.write, F_SETPIPE_SZ, 4096);
    out_.close_write();
    err_.close_write();
    typing_.close_read();
    if (screen == Screen::Gone) out_.close_read();
  }

  bool started() const { return program_.started(); }
  pid_t pid() const { return program_.pid(); }
  void type(const std::string& lines) { (void)!::write(typing_.write, lines.data(), lines.size()); }
  // Whether the output comes to end with the text `count` times within
  // `seconds`: the program waits at that question.
  bool waits_after(const std::string& text, int count, int seconds) {
    return reads_until(
        [&] {
          std::size_t found = 0;
          for (std::size_t at = output_.find(text); at != std::string::npos; at = output_.find(text, at + 1)) ++found;
          return found == static_cast<std::size_t>(count) && output_.ends_with(text);
        },
        seconds);
  }
  // Whether the output shows the text within `seconds`; it is read a page
  // at a time, and no further once the text is there.
  bool shows(const std::string& text, int seconds) {
    return reads_until([&] { return output_.find(text) != std::string::npos; }, seconds);
  }
  const std::string& output() const { return output_; }
  void signal(int s) const { ::kill(program_.pid(), s); }
  // Stops reading the screen, as a reader that stops reading does, and fills
  // the pipe with FILLER until it takes no more: the program's next text
  // finds it full. What the program wrote before is read first. The pipe is
  // written through the program's own standard output, opened for the
  // moment: a writing end the test kept would be inherited by every child it
  // starts, and the screen's end would not come before theirs.
  static constexpr char FILLER = '#';
  bool fill_screen() {
    char buffer[4096];
    for (pollfd p{out_.read, POLLIN, 0}; ::poll(&p, 1, 0) == 1;) {
      const ssize_t n = ::read(out_.read, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string screen = "/proc/" + std::to_string(program_.pid()) + "/fd/1";
    const int fd = ::open(screen.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string filler(512, FILLER);
    std::size_t filled = 0;
    for (ssize_t n; (n = ::write(fd, filler.data(), filler.size())) > 0;) filled += static_cast<std::size_t>(n);
    const bool full = errno == EAGAIN && filled > 0;
    ::close(fd);
    return full;
  }
  // Ends the input, reads what is left and waits for the end; with
  // `read_after_the_end`, the screen is read only once the program has ended.
  ProgramRun end(int seconds, bool read_after_the_end = false) {
    typing_.close_write();
    ProgramRun run;
    std::optional<int> status;
    if (read_after_the_end) status = program_.wait(seconds);
    std::string rest;
    read_both(screen_ == Screen::Read || screen_ == Screen::Small ? out_.read : -1, err_.read, rest, run.notes, seconds);
    run.output = output_ + rest;
    if (!read_after_the_end) status = program_.wait(seconds);
    run.ended = status.has_value();
    run.status = status.value_or(-1);
    return run;
  }

 private:
  // Reads the output a page at a time until `seen` holds, for at most
  // `seconds`: whether it came to hold.
  template <class Seen>
  bool reads_until(const Seen& seen, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!seen()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pollfd p{out_.read, POLLIN, 0};
      if (::poll(&p, 1, 50) == 1) {
        char buffer[4096];
        const ssize_t n = ::read(out_.read, buffer, sizeof buffer);
        if (n > 0) output_.append(buffer, static_cast<std::size_t>(n));
        if (n == 0) return false;
      }
    }
    return true;
  }
  Screen screen_;
  std::string output_;
  testing::Pipe out_, err_, typing_;
  Child program_;
};

// The text with the data folder's path written as HOME, and the date and
// time of a protocol header masked.
std::string comparable(std::string text, const TempHome& home) {
  const std::string path = home.path().string();
  for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at))
    text.replace(at, path.size(), "HOME");
  std::vector<std::string> lines = testing::split_lines(text);
  std::string result;
  for (std::string& line : lines) result += (line.rfind("  Yr: ", 0) == 0 ? "  Yr: (date and time)" : line) + "\n";
  return result;
}

// A comment, a dive, a plot and the end.
const std::string DIVE_AND_PLOT = "Tauchgang\nD\n30.\n25.\nP\n\nq\n";

// With standard output or standard error closed, the protocol file is not
// opened in their place: it holds its records only, as in a run with both
// open, and the screen text or the plot's note goes nowhere. With standard
// input closed, the program reads nothing, as from an empty input.
TEST(Program, AClosedStandardDescriptorTakesNoFilesPlace) {
  TempHome reference_home;
  const ProgramRun reference = run_program(DIVE_AND_PLOT, reference_home);
  ASSERT_TRUE(reference.exited_with(0));
  const std::string reference_protocol = comparable(reference_home.read("PROT/PROTOCOL.TXT"), reference_home);
  ASSERT_NE(reference.notes, "");

  for (int fd : {1, 2}) {
    SCOPED_TRACE("descriptor " + std::to_string(fd) + " closed");
    TempHome home;
    const ProgramRun run = run_program(DIVE_AND_PLOT, home, {.closed = fd});
    EXPECT_TRUE(run.exited_with(0)) << run.notes;
    EXPECT_EQ(comparable(home.read("PROT/PROTOCOL.TXT"), home), reference_protocol);
    EXPECT_EQ(testing::names_in(home.path() / "PLOTS"), std::vector<std::string>{"P-0001.png"});
    if (fd == 1) {
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(comparable(run.notes, home), comparable(reference.notes, reference_home));
    } else {
      EXPECT_EQ(run.notes, "");
      EXPECT_EQ(comparable(run.output, home), comparable(reference.output, reference_home));
    }
  }

  TempHome empty_home, home;
  const ProgramRun empty = run_program("", empty_home);
  const ProgramRun run = run_program(DIVE_AND_PLOT, home, {.closed = 0});
  EXPECT_TRUE(run.exited_with(0)) << run.notes;
  EXPECT_EQ(run.output, empty.output);
  EXPECT_EQ(comparable(home.read("PROT/PROTOCOL.TXT"), home), comparable(empty_home.read("PROT/PROTOCOL.TXT"), empty_home));
}

// A write that crosses the file size limit fails as on a full disk and the
// session goes on: the protocol record that crosses it is taken back and the
// failure told once, W keeps the old state file and says so, the picture is
// removed and its note says so.
TEST(Program, AFileSizeLimitFailsTheWritesAndTheSessionGoesOn) {
  const std::string input = "Tauchgang\nD\n30.\n25.\nP\n\nF\nSTATE\nW\n\n\nD\n30.\n5.\nq\n";
  TempHome reference_home;
  const ProgramRun reference = run_program(input, reference_home);
  ASSERT_TRUE(reference.exited_with(0));
  const std::vector<std::string> protocol = testing::split_lines(reference_home.read("PROT/PROTOCOL.TXT"));
  ASSERT_EQ(protocol.size(), 7u);  // header, X, D, D, X
  // The second D's record crosses the limit in its middle.
  std::string fits;
  for (std::size_t i = 0; i < 5; ++i) fits += protocol[i] + "\n";

  TempHome home;
  home.write("PROT/STATE   .TXT", "the old state\n");
  const ProgramRun run = run_program(input, home, {.file_size_limit = fits.size() + 40});
  ASSERT_TRUE(run.ended) << "the program hangs";
  EXPECT_TRUE(run.exited_with(0)) << "wait status " << run.status << "\n" << run.notes;
  // The header's date line is as long in every run; its minute may differ.
  EXPECT_EQ(home.read("PROT/PROTOCOL.TXT").size(), fits.size());
  EXPECT_EQ(comparable(home.read("PROT/PROTOCOL.TXT"), home), comparable(fits, home));
  const std::string told = "  Protokoll PROTOCOL.TXT nicht geschrieben: File too large\n";
  const std::size_t first = run.output.find(told);
  EXPECT_NE(first, std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(told, first + 1), std::string::npos) << "told more than once";
  EXPECT_NE(run.output.find("  Datei STATE   .TXT: File too large - nichts gespeichert!\n"), std::string::npos);
  EXPECT_EQ(home.read("PROT/STATE   .TXT"), "the old state\n");
  EXPECT_EQ(testing::names_in(home.path() / "PROT"), (std::vector<std::string>{"PROTOCOL.TXT", "STATE   .TXT"}));
  EXPECT_EQ(run.notes.rfind("Grafik nicht gespeichert: " + (home.path() / "PLOTS/P-0001.png").string() + ": ", 0), 0u)
      << run.notes;
  EXPECT_EQ(testing::names_in(home.path() / "PLOTS"), std::vector<std::string>{});
  // The commands after the failures ran as they do without the limit; the
  // failed record of the last dive was told behind its prompt.
  const std::string last_dive = "Eingabe der TAUCHTIEFE";
  ASSERT_NE(reference.output.rfind(last_dive), std::string::npos);
  ASSERT_NE(run.output.rfind(last_dive), std::string::npos);
  std::string rest = run.output.substr(run.output.rfind(last_dive));
  if (const std::size_t at = rest.find(told); at != std::string::npos) rest.erase(at, told.size());
  EXPECT_EQ(rest, reference.output.substr(reference.output.rfind(last_dive)));
}

// A reader of the output that has gone away ends nothing: the commands all
// run, W writes its file and the protocol gets its end record, whether the
// session ends with Q or with the end of its input.
TEST(Program, AReaderThatWentAwayEndsNothing) {
  for (const std::string end : {"q\n", ""}) {
    SCOPED_TRACE(end.empty() ? "end of input" : "Q");
    const std::string input = "Tauchgang\nD\n30.\n25.\nF\nSTATE\nW\nD\n30.\n5.\n" + end;
    TempHome reference_home, home;
    const ProgramRun reference = run_program(input, reference_home);
    ASSERT_TRUE(reference.exited_with(0));
    const ProgramRun run = run_program(input, home, {.reader_gone = true});
    ASSERT_TRUE(run.ended) << "the program hangs";
    EXPECT_TRUE(run.exited_with(0)) << "wait status " << run.status << "\n" << run.notes;
    EXPECT_EQ(run.notes, "");
    const std::string protocol = comparable(home.read("PROT/PROTOCOL.TXT"), home);
    EXPECT_EQ(protocol, comparable(reference_home.read("PROT/PROTOCOL.TXT"), reference_home));
    EXPECT_EQ(protocol.substr(protocol.rfind('\n', protocol.size() - 2) + 1, 2), " X") << "the end record";
    EXPECT_EQ(home.read("PROT/STATE   .TXT"), reference_home.read("PROT/STATE   .TXT"));
    EXPECT_NE(home.read("PROT/STATE   .TXT"), "");
  }
}

// The line the end of a run shows for records another process's lock kept
// waiting to the end, which went into the file without the lock.
std::string appended_without_lock(int records) {
  return "  Protokoll PROTOCOL.TXT: " + std::to_string(records) +
         " records appended without the lock (held by another process)\n";
}

const char* const LOCK_NAMES[] = {"flock -s", "flock -x", "an OFD lock", "a record lock (lockf)"};
std::string lock_name(testing::LockKind kind) { return LOCK_NAMES[static_cast<int>(kind)]; }

// Another process holds a lock on the protocol file and does not let go. A
// reader's flock, shared or exclusive, is no lock of the runs: the session
// is not held up, and its records reach the file whole and in order, behind
// the earlier run's, as in a session without it. Any lock of the runs' own
// kind (an OFD lock, a record lock as lockf takes it) may be a run in the
// middle of a record: the session waits three seconds for it in all, not for
// each record, appends nothing behind its back while it waits, and at its
// end appends the records all the same and says how many.
TEST(Program, AProtocolLockHeldByAnotherProcessDelaysTheSessionBoundedly) {
  using clock = std::chrono::steady_clock;
  using testing::LockKind;
  const std::string input = "Tauchgang\nD\n30.\n25.\nA\n6.\nE\n6.\nA\n0.\nq\n";
  const std::string earlier = "  earlier run\n";
  TempHome reference_home;
  reference_home.write("PROT/PROTOCOL.TXT", earlier);
  const ProgramRun reference = run_program(input, reference_home);
  ASSERT_TRUE(reference.exited_with(0));
  const std::string protocol = comparable(reference_home.read("PROT/PROTOCOL.TXT"), reference_home);
  ASSERT_EQ(testing::split_lines(protocol).size(), 8u);  // the earlier line, the header's three lines, X, D, A, A, X
  for (const LockKind held : {LockKind::FlockShared, LockKind::FlockExclusive, LockKind::Ofd, LockKind::Record}) {
    SCOPED_TRACE(lock_name(held));
    TempHome home;
    home.write("PROT/PROTOCOL.TXT", earlier);
    testing::LockHolder holder(home.prot("PROTOCOL.TXT"), held);
    ASSERT_TRUE(holder.holding());
    const clock::time_point start = clock::now();
    const ProgramRun run = run_program(input, home);
    const auto took = clock::now() - start;
    const std::string appended = comparable(home.read("PROT/PROTOCOL.TXT"), home);
    EXPECT_TRUE(holder.release());
    ASSERT_TRUE(run.ended) << "the program hangs";
    EXPECT_TRUE(run.exited_with(0)) << "wait status " << run.status << "\n" << run.notes;
    EXPECT_EQ(appended, protocol);
    if (held == LockKind::FlockShared || held == LockKind::FlockExclusive) {
      EXPECT_LT(took, std::chrono::seconds(2)) << "the reader holds the session up";
      EXPECT_EQ(comparable(run.output, home), comparable(reference.output, reference_home));
    } else {
      EXPECT_GE(took, std::chrono::milliseconds(2900));
      EXPECT_LT(took, std::chrono::seconds(3) + std::chrono::seconds(4)) << "the session waits for every record";
      EXPECT_EQ(testing::line_diff(comparable(reference.output, reference_home) + appended_without_lock(7),
                                   comparable(run.output, home)),
                "");
    }
  }
}

const char* const PROMPT = "  was jetzt?";

// The records of the protocol after its first `skip` bytes.
std::string records_after(const TempHome& home, std::size_t skip) {
  return home.read("PROT/PROTOCOL.TXT").substr(skip);
}

std::string signal_name(int s) { return s == SIGTERM ? "SIGTERM" : s == SIGHUP ? "SIGHUP" : "SIGINT"; }

bool ended_by(const ProgramRun& run, int s) { return run.ended && WIFSIGNALED(run.status) && WTERMSIG(run.status) == s; }

// A session whose protocol file holds an earlier run's records, and on which
// another process holds the runs' lock from before the start.
struct SessionBesideAHolder {
  TempHome home;
  const bool written;
  testing::LockHolder holder;
  const bool held;
  RunningProgram program;
  SessionBesideAHolder(const std::string& earlier, RunningProgram::Screen screen = RunningProgram::Screen::Read)
      : written((home.write("PROT/PROTOCOL.TXT", earlier), true)),
        holder(home.prot("PROTOCOL.TXT"), testing::LockKind::Ofd),
        held(holder.holding()),
        program(home, screen) {}
};

// An interrupt, a hangup or a termination signal ends a session while
// another process holds the protocol's lock and the session's records are
// pending. The run ends within a moment, not another wait of three seconds:
// the records get their last try, are appended all the same, whole and in
// order, and one line on a line of its own behind the question says how
// many. A run that nothing holds up ends on the signal as it always did:
// its records are in the file, and nothing more is said.
TEST(Program, AnEndingSignalAppendsThePendingRecords) {
  using clock = std::chrono::steady_clock;
  const std::string dive = "Tauchgang\nD\n20.\n1.\n";
  const std::string earlier = "  earlier run\n";
  struct Case {
    int signal = 0;
    std::unique_ptr<TempHome> reference_home;
    std::unique_ptr<RunningProgram> reference;
    std::unique_ptr<SessionBesideAHolder> session;
  } cases[3];
  const int signals[] = {SIGTERM, SIGHUP, SIGINT};
  // All three at once: each waits three seconds for the lock.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Case& c = cases[i];
    c.signal = signals[i];
    c.reference_home = std::make_unique<TempHome>();
    c.reference_home->write("PROT/PROTOCOL.TXT", earlier);
    c.reference = std::make_unique<RunningProgram>(*c.reference_home);
    c.session = std::make_unique<SessionBesideAHolder>(earlier);
    ASSERT_TRUE(c.session->held);
    c.reference->type(dive);
    c.session->program.type(dive);
  }
  for (Case& c : cases) {
    SCOPED_TRACE(signal_name(c.signal));
    ASSERT_TRUE(c.reference->waits_after(PROMPT, 2, 30));
    RunningProgram& program = c.session->program;
    ASSERT_TRUE(program.waits_after(PROMPT, 2, 30));
    c.reference->signal(c.signal);
    const ProgramRun reference = c.reference->end(30);
    EXPECT_TRUE(ended_by(reference, c.signal)) << "wait status " << reference.status;
    EXPECT_EQ(reference.output, c.reference->output()) << "a run without pending records says more";
    const std::string records = records_after(*c.reference_home, earlier.size());
    ASSERT_EQ(testing::split_lines(records).size(), 5u);  // the header's three lines, X and D

    const clock::time_point signalled = clock::now();
    program.signal(c.signal);
    const ProgramRun run = program.end(30);
    EXPECT_LT(clock::now() - signalled, std::chrono::seconds(2)) << "the run waits for the lock again";
    EXPECT_TRUE(ended_by(run, c.signal)) << "wait status " << run.status << "\n" << run.notes;
    EXPECT_EQ(run.output, reference.output + "\n" + appended_without_lock(5));
    EXPECT_EQ(comparable(c.session->home.read("PROT/PROTOCOL.TXT"), c.session->home),
              comparable(earlier + records, *c.reference_home));
    EXPECT_TRUE(c.session->holder.release());
  }
}

// Types the comment and a first dive, a minute at 20 m, and waits for its
// records in the file: the header's three lines, X and D. The protocol then,
// or "" when they did not come.
std::string first_dive_in(RunningProgram& program, const TempHome& home) {
  program.type("Tauchgang\nD\n20.\n1.\n");
  if (!program.waits_after(PROMPT, 2, 30)) return "";
  const std::string first = home.read("PROT/PROTOCOL.TXT");
  return testing::split_lines(first).size() == 5 ? first : "";
}

// The second minute at 20 m, whose record waits for the lock.
const std::string SECOND_MINUTE = " D   20.0      1.0      2.0  0.79 0.21 0.00    0.     1.       0.      0.      74.3";

// How often the line stands whole in the text.
std::size_t lines_alike(const std::string& text, const std::string& line) {
  std::size_t n = 0;
  for (const std::string& l : testing::split_lines(text)) n += l == line;
  return n;
}

// The records of a dive went in under the lock; then another process took
// the lock, and the next dive's record waits for it. An ending signal that
// comes in that wait ends the run at once, by the signal: the record is
// appended once, behind the first ones, and is never shown on the screen,
// also where the screen takes nothing (a pipe nobody reads). A second
// signal that comes while the end waits for that screen changes nothing:
// the run ends by the first.
TEST(Program, AnEndingSignalInTheWaitForTheLockAppendsTheRecordOnce) {
  using namespace std::chrono_literals;
  using clock = std::chrono::steady_clock;
  struct Case {
    const char* what;
    int signal;
    bool full_screen;
    int second_signal;  // 0.3 s after the first, or none
  } cases[] = {
      {"SIGTERM", SIGTERM, false, 0},
      {"SIGINT", SIGINT, false, 0},
      {"SIGHUP", SIGHUP, false, 0},
      {"a full screen", SIGTERM, true, 0},
      {"a full screen and a second signal", SIGHUP, true, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    RunningProgram program(home);
    const std::string first = first_dive_in(program, home);
    ASSERT_NE(first, "");
    testing::LockHolder holder(home.prot("PROTOCOL.TXT"), testing::LockKind::Ofd);
    ASSERT_TRUE(holder.holding());
    // The record waits three seconds for the lock once the time is typed;
    // the signal comes half a second into that wait.
    program.type("D\n20.\n");
    ASSERT_TRUE(program.waits_after("Eingabe der TAUCHZEIT in Minuten (min.):", 2, 30));
    program.type("1.\n");
    std::this_thread::sleep_for(500ms);
    if (c.full_screen) {
      ASSERT_TRUE(program.fill_screen());
    }
    const clock::time_point signalled = clock::now();
    program.signal(c.signal);
    if (c.second_signal) {
      std::this_thread::sleep_for(300ms);
      program.signal(c.second_signal);
    }
    const ProgramRun run = program.end(30, c.full_screen);
    EXPECT_LT(clock::now() - signalled, c.full_screen ? 2500ms : 2000ms) << "the run waits for the lock or the screen";
    EXPECT_TRUE(ended_by(run, c.signal)) << "wait status " << run.status << "\n" << run.notes;
    EXPECT_EQ(home.read("PROT/PROTOCOL.TXT"), first + SECOND_MINUTE + "\n");
    EXPECT_EQ(lines_alike(run.output, SECOND_MINUTE), 0u) << "the record shown on the screen";
    if (!c.full_screen) {
      EXPECT_TRUE(run.output.ends_with("\n" + appended_without_lock(1))) << run.output;
    }
    EXPECT_TRUE(holder.release());
  }
}

// A terminal of its own for the program: a pseudo-terminal whose slave side
// is its controlling terminal, standard output and error. Its input comes
// from a file; the test is the terminal's user and types on the master side.
class ProgramOnATerminal {
 public:
  ProgramOnATerminal(const TempHome& home, const std::string& input) {
    home.write("typed-lines", input);
    const fs::path typed = home.path() / "typed-lines";
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    const std::string slave = ::ptsname(master_);
    program_.emplace([&] {
      if (::setsid() < 0) return 126;
      const int terminal = ::open(slave.c_str(), O_RDWR);
      const int in = ::open(typed.c_str(), O_RDONLY);
      if (terminal < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(terminal, 1) < 0 || ::dup2(terminal, 2) < 0) return 126;
      return testing::exec_program(home);
    });
  }
  ~ProgramOnATerminal() {
    if (master_ >= 0) ::close(master_);
  }
  ProgramOnATerminal(const ProgramOnATerminal&) = delete;
  ProgramOnATerminal& operator=(const ProgramOnATerminal&) = delete;

  bool started() const { return program_ && program_->started(); }
  // Reads the screen until it shows the text, for at most `seconds`.
  bool shows(const std::string& text, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (screen_.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > deadline || !read_some(100)) return false;
    }
    return true;
  }
  // Types on the terminal, as a user at its keyboard.
  void type(const std::string& keys) { (void)!::write(master_, keys.data(), keys.size()); }
  // Reads the rest of the screen and waits for the end.
  ProgramRun end(int seconds) {
    ProgramRun run;
    const std::optional<int> status = program_->wait(seconds);
    while (read_some(0)) {
    }
    run.ended = status.has_value();
    run.status = status.value_or(-1);
    run.output = screen_;
    return run;
  }

 private:
  bool read_some(int milliseconds) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, milliseconds) != 1) return milliseconds > 0;
    char buffer[4096];
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    screen_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  int master_ = -1;
  std::string screen_;
  std::optional<Child> program_;
};

// Q while another process holds the protocol's lock, with 300 records and
// more pending: the end appends them all the same. The user presses Ctrl-C
// on the terminal as soon as the farewell shows, and the terminal throws
// away what it had not shown yet; the user read no further. Every record of
// the run still stands in the file once, in its order, and none stands on
// the screen: the end never names them there, so nothing the terminal throws
// away is lost, and nothing it shows in part stands twice.
TEST(Program, CtrlCAtTheEndOfARunLosesNoPendingRecord) {
  const std::string earlier = "  earlier run\n";
  std::string input = "Tauchgang\n";
  for (int i = 0; i < 300; ++i) input += "D\n20.\n1.\n";
  input += "q\n";
  TempHome reference_home;
  reference_home.write("PROT/PROTOCOL.TXT", earlier);
  ASSERT_TRUE(run_program(input, reference_home).exited_with(0));
  const std::string reference = comparable(reference_home.read("PROT/PROTOCOL.TXT"), reference_home);
  ASSERT_EQ(testing::split_lines(reference).size(), 306u);  // the earlier line, the header's three lines, X, 300 D and X

  TempHome home;
  home.write("PROT/PROTOCOL.TXT", earlier);
  testing::LockHolder holder(home.prot("PROTOCOL.TXT"), testing::LockKind::Ofd);
  ASSERT_TRUE(holder.holding());
  ProgramOnATerminal program(home, input);
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(program.shows("See you later alligator", 120));
  program.type("\x03");
  const ProgramRun run = program.end(30);
  ASSERT_TRUE(run.ended) << "the program hangs";
  // Ctrl-C comes during the end, or after it.
  EXPECT_TRUE(ended_by(run, SIGINT) || run.exited_with(0)) << "wait status " << run.status;
  EXPECT_EQ(testing::line_diff(reference, comparable(home.read("PROT/PROTOCOL.TXT"), home)), "");
  const std::string screen = run.output.substr(run.output.find("See you later alligator"));
  EXPECT_EQ(screen.find(" D   20.0"), std::string::npos) << "a record on the screen:\n" << screen;
  EXPECT_EQ(screen.find("  Yr: "), std::string::npos) << "a record on the screen:\n" << screen;
  EXPECT_TRUE(holder.release());
}

// Runs that end together, each by a termination signal, while another
// process holds their protocol's lock: each appends its pending records
// without the lock, all in one write, so that none finds another's records
// half written at the end of the file. No empty line between them, no two
// records on one line, every record once. Eight folders of four runs each,
// at the same time.
TEST(Program, RunsEndedTogetherAppendOneAfterTheOther) {
  constexpr int FOLDERS = 8, RUNS = 4, DIVES = 60;
  const std::string earlier = "  earlier run\n";
  struct Folder {
    TempHome home;
    std::optional<testing::LockHolder> holder;
    std::vector<std::unique_ptr<RunningProgram>> runs;
  } folders[FOLDERS];
  for (Folder& f : folders) {
    f.home.write("PROT/PROTOCOL.TXT", earlier);
    f.holder.emplace(f.home.prot("PROTOCOL.TXT"), testing::LockKind::Ofd);
    ASSERT_TRUE(f.holder->holding());
    // Each run dives to a depth of its own, so that its records tell whose
    // they are.
    for (int r = 0; r < RUNS; ++r) {
      f.runs.push_back(std::make_unique<RunningProgram>(f.home));
      std::string input = "Tauchgang\n";
      for (int i = 0; i < DIVES; ++i) input += "D\n" + std::to_string(20 + r) + ".\n1.\n";
      f.runs.back()->type(input);
    }
  }
  // Every run has its dives behind it, their records pending.
  for (Folder& f : folders)
    for (auto& run : f.runs) ASSERT_TRUE(run->waits_after(PROMPT, DIVES + 1, 120));
  for (Folder& f : folders)
    for (auto& run : f.runs) run->signal(SIGTERM);
  for (Folder& f : folders) {
    SCOPED_TRACE(f.home.path().string());
    for (auto& run : f.runs) {
      const ProgramRun ended = run->end(30);
      EXPECT_TRUE(ended_by(ended, SIGTERM)) << "wait status " << ended.status << "\n" << ended.notes;
    }
    EXPECT_TRUE(f.holder->release());
    const std::string protocol = f.home.read("PROT/PROTOCOL.TXT");
    ASSERT_TRUE(protocol.starts_with(earlier));
    EXPECT_EQ(protocol.find("\n\n"), std::string::npos) << "an empty line";
    const std::vector<std::string> lines = testing::split_lines(protocol.substr(earlier.size()));
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(RUNS * (4 + DIVES)));  // the header's three lines, X and D
    for (int r = 0; r < RUNS; ++r) {
      // The records of a run stand in its order, each once.
      std::vector<std::string> dives;
      const std::string depth = " D   " + std::to_string(20 + r) + ".0      1.0";
      for (const std::string& line : lines)
        if (line.starts_with(depth)) dives.push_back(line.substr(0, 27));
      std::vector<std::string> expected;
      for (int i = 1; i <= DIVES; ++i) {
        char total[16];
        std::snprintf(total, sizeof total, "%7d.0", i);
        expected.push_back(depth + total);
      }
      EXPECT_EQ(dives, expected) << "the run to " << 20 + r << " m";
    }
    for (const std::string& line : lines) EXPECT_LE(line.size(), 100u) << "two records on one line: " << line;
  }
}

// Where no screen takes the end's line (the output goes nowhere, its reader
// has gone away, or it takes nothing), the pending records are appended all
// the same, and the run ends by the signal within its bounded wait for the
// screen.
TEST(Program, PendingRecordsAreAppendedWhereNoScreenTakesTheEndsLine) {
  using clock = std::chrono::steady_clock;
  const std::string dive = "Tauchgang\nD\n20.\n1.\n";
  std::string tables = "Tauchgang\n";
  for (int i = 0; i < 200; ++i) tables += "T\n";
  const std::string earlier = "  earlier run\n";
  TempHome reference_home;
  reference_home.write("PROT/PROTOCOL.TXT", earlier);
  ASSERT_TRUE(run_program(dive, reference_home).exited_with(0));
  std::vector<std::string> reference = testing::split_lines(reference_home.read("PROT/PROTOCOL.TXT"));
  reference.pop_back();  // the end record, which a run ended by a signal does not write
  struct Case {
    const char* what;
    RunningProgram::Screen screen;
    int signal;
    const std::string& input;
    std::size_t records;
  } cases[] = {
      {"output to /dev/null", RunningProgram::Screen::Nowhere, SIGTERM, dive, 5},
      {"a reader gone away", RunningProgram::Screen::Gone, SIGHUP, dive, 5},
      {"a full pipe nobody reads", RunningProgram::Screen::Unread, SIGINT, tables, 4},
  };
  std::vector<std::unique_ptr<SessionBesideAHolder>> sessions;
  for (const Case& c : cases) {
    sessions.push_back(std::make_unique<SessionBesideAHolder>(earlier, c.screen));
    ASSERT_TRUE(sessions.back()->held);
    sessions.back()->program.type(c.input);
  }
  // The wait for the lock is spent, the records are pending, and the tables
  // have filled the pipe.
  ::usleep(4500 * 1000);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const clock::time_point signalled = clock::now();
    SessionBesideAHolder& session = *sessions[i];
    session.program.signal(c.signal);
    const ProgramRun run = session.program.end(30);
    EXPECT_LT(clock::now() - signalled, std::chrono::seconds(3)) << "the run waits for its screen";
    EXPECT_TRUE(ended_by(run, c.signal)) << "wait status " << run.status << "\n" << run.notes;
    std::vector<std::string> lines = testing::split_lines(session.home.read("PROT/PROTOCOL.TXT"));
    ASSERT_EQ(lines.size(), 1 + c.records);
    for (std::size_t r = 0; r <= c.records; ++r)
      EXPECT_EQ(comparable(lines[r], session.home), comparable(reference[r], reference_home)) << "line " << r + 1;
    EXPECT_TRUE(session.holder.release());
  }
}

// At the end of a run, by Q or by the end of its input, whose screen is gone
// (its output goes nowhere, or its reader has gone away), the pending
// records are appended all the same.
TEST(Program, PendingRecordsAreAppendedAtTheEndOfARunWithoutAScreen) {
  const std::string dive = "Tauchgang\nD\n20.\n1.\n";
  const std::string earlier = "  earlier run\n";
  TempHome reference_home;
  reference_home.write("PROT/PROTOCOL.TXT", earlier);
  ASSERT_TRUE(run_program(dive, reference_home).exited_with(0));
  const std::string reference = comparable(reference_home.read("PROT/PROTOCOL.TXT"), reference_home);
  struct Case {
    const char* what;
    RunningProgram::Screen screen;
    std::string end;
  } cases[] = {
      {"output to /dev/null, Q", RunningProgram::Screen::Nowhere, "q\n"},
      {"a reader gone away, the end of the input", RunningProgram::Screen::Gone, ""},
  };
  std::vector<std::unique_ptr<SessionBesideAHolder>> sessions;
  for (const Case& c : cases) {
    sessions.push_back(std::make_unique<SessionBesideAHolder>(earlier, c.screen));
    ASSERT_TRUE(sessions.back()->held);
    sessions.back()->program.type(dive + c.end);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    SessionBesideAHolder& session = *sessions[i];
    const ProgramRun run = session.program.end(30);
    EXPECT_TRUE(run.exited_with(0)) << "wait status " << run.status << "\n" << run.notes;
    EXPECT_EQ(testing::line_diff(reference, comparable(session.home.read("PROT/PROTOCOL.TXT"), session.home)), "");
    EXPECT_TRUE(session.holder.release());
  }
}

// Another program that shares the terminal or pipe may leave standard input
// or output non-blocking. The program waits for the typist and for a slow
// reader as on a blocking one: every answer is read whole, and the screen
// text arrives whole and in order, as in a run without the flag.
TEST(Program, ANonBlockingInputOrOutputIsWaitedFor) {
  std::string tables = "Tauchgang\n";
  for (int i = 0; i < 200; ++i) tables += "T\n";
  tables += "q\n";
  struct Case {
    const char* what;
    std::string input;
    Start start;
  } cases[] = {
      {"input", "Tauchgang\nD\n30.\n20.\nA\n0.\nq\n", {.nonblocking_input = true}},
      {"output", tables, {.nonblocking_output = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("non-blocking ") + c.what);
    TempHome reference_home, home;
    const ProgramRun reference = run_program(c.input, reference_home);
    ASSERT_TRUE(reference.exited_with(0));
    if (c.start.nonblocking_output) {
      ASSERT_GT(reference.output.size(), 2u * 65536) << "the pipe does not fill";
    }
    const ProgramRun run = run_program(c.input, home, c.start);
    ASSERT_TRUE(run.ended) << "the program hangs";
    EXPECT_TRUE(run.exited_with(0)) << "wait status " << run.status << "\n" << run.notes;
    const std::string expected = comparable(reference.output, reference_home), got = comparable(run.output, home);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(testing::line_diff(expected, got), "");
    EXPECT_EQ(run.notes, reference.notes);
    EXPECT_EQ(comparable(home.read("PROT/PROTOCOL.TXT"), home),
              comparable(reference_home.read("PROT/PROTOCOL.TXT"), reference_home));
  }
}

// A state-file name typed past the console's read width: the console keeps
// whole characters only, so the last letters of the name are whole ones and
// the character the width cuts a blank.
TEST(Program, AStateFileNameTypedPastTheReadWidthKeepsWholeCharacters) {
  TempHome home;
  const std::string name = std::string(127, 'n') + "\xC3\x84" + "x";
  const ProgramRun run = run_program("Tauchgang\nF\n" + name + "\nW\nq\n", home);
  ASSERT_TRUE(run.exited_with(0)) << run.notes;
  EXPECT_NE(run.output.find(" Filename = ? nnnnnnn        128\n"), std::string::npos) << run.output;
  EXPECT_EQ(testing::names_in(home.path() / "PROT"), (std::vector<std::string>{"PROTOCOL.TXT", "nnnnnnn .TXT"}));
}

}  // namespace
}  // namespace orva
