// The built program started as a shell starts it, under a harsh process
// environment: a standard descriptor closed, a file size limit, a reader of
// its output that has gone away, standard input or output left non-blocking
// by another program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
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
#include "support/running_program.hpp"
#include "support/session.hpp"

namespace orva {
namespace {

namespace fs = std::filesystem;
using testing::Child;
using testing::ProgramRun;
using testing::RunningProgram;
using testing::TempHome;

// How the program is started.
struct Start {
  int closed = -1;                          // a standard descriptor closed, or none
  rlim_t file_size_limit = RLIM_INFINITY;  // in bytes
  bool reader_gone = false;                // standard output a pipe whose reader has gone away
  // Standard input a non-blocking pipe, each typed line sent in two pieces
  // (its first character, then the rest) with a pause before each.
  bool nonblocking_input = false;
  // Standard output and error non-blocking pipes; the output is read only
  // once the program has filled its pipe.
  bool nonblocking_output = false;
};

bool make_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Types the lines as a slow typist does, with a pause before the first
// character of each line and one before the rest of it.
void type_slowly(RunningProgram& program, const std::string& input) {
  for (std::size_t at = 0; at < input.size();) {
    const std::size_t end = std::min(input.find('\n', at), input.size() - 1) + 1;
    for (const std::string& piece : {input.substr(at, 1), input.substr(at + 1, end - at - 1)}) {
      if (piece.empty()) continue;
      ::usleep(100 * 1000);
      program.type(piece);
    }
    at = end;
  }
}

// Runs the program on the typed lines with the data folder `home`: they
// come from a file, as a shell's redirection gives them, or through the
// non-blocking pipe as a slow typist types them. Output and notes come
// through pipes, which no file size limit cuts.
ProgramRun run_program(const std::string& input, const TempHome& home, const Start& start = {}) {
  const fs::path typed = home.path() / "typed-lines";
  home.write("typed-lines", input);
  RunningProgram program(home, start.reader_gone ? RunningProgram::Screen::Gone : RunningProgram::Screen::Read, [&] {
    if (start.nonblocking_input) {
      if (!make_nonblocking(0)) return false;
    } else if (const int in = ::open(typed.c_str(), O_RDONLY); in < 0 || ::dup2(in, 0) < 0) {
      return false;
    }
    if (start.nonblocking_output && (!make_nonblocking(1) || !make_nonblocking(2))) return false;
    if (start.closed >= 0) ::close(start.closed);
    const rlimit limit{start.file_size_limit, start.file_size_limit};
    if (start.file_size_limit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &limit);
    return true;
  });
  if (!program.started()) return {};
  if (start.nonblocking_input) type_slowly(program, input);
  if (start.nonblocking_output) program.let_the_screen_fill(30);
  return program.end(60);
}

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
    ASSERT_TRUE(c.reference->waits_after(PROMPT, 30, 2));
    RunningProgram& program = c.session->program;
    ASSERT_TRUE(program.waits_after(PROMPT, 30, 2));
    const std::string shown = c.reference->output();
    c.reference->signal(c.signal);
    const ProgramRun reference = c.reference->end(30);
    EXPECT_TRUE(reference.ended_by(c.signal)) << "wait status " << reference.status;
    EXPECT_EQ(reference.output, shown) << "a run without pending records says more";
    const std::string records = records_after(*c.reference_home, earlier.size());
    ASSERT_EQ(testing::split_lines(records).size(), 5u);  // the header's three lines, X and D

    const clock::time_point signalled = clock::now();
    program.signal(c.signal);
    const ProgramRun run = program.end(30);
    EXPECT_LT(clock::now() - signalled, std::chrono::seconds(2)) << "the run waits for the lock again";
    EXPECT_TRUE(run.ended_by(c.signal)) << "wait status " << run.status << "\n" << run.notes;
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
  if (!program.waits_after(PROMPT, 30, 2)) return "";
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
    ASSERT_TRUE(program.waits_after("Eingabe der TAUCHZEIT in Minuten (min.):", 30, 2));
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
    EXPECT_TRUE(run.ended_by(c.signal)) << "wait status " << run.status << "\n" << run.notes;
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
  EXPECT_TRUE(run.ended_by(SIGINT) || run.exited_with(0)) << "wait status " << run.status;
  EXPECT_EQ(testing::line_diff(reference, comparable(home.read("PROT/PROTOCOL.TXT"), home)), "");
  const std::string screen = run.output.substr(run.output.find("See you later alligator"));
  EXPECT_EQ(screen.find(" D   20.0"), std::string::npos) << "a record on the screen:\n" << screen;
  EXPECT_EQ(screen.find("  Yr: "), std::string::npos) << "a record on the screen:\n" << screen;
  EXPECT_TRUE(holder.release());
}

// Runs that end together, each by a termination signal, while another
// process holds their protocol's lock: each appends its pending records
// without the lock, all in one write, so that none finds another's records
// half written at the end of the file. No two records on one line, every
// record once. A run that finds the file's last byte inside another's write
// still in progress starts its records with a line end, which then stands
// alone: empty lines are passed over, as readers do. Eight folders of four
// runs each, at the same time.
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
    for (auto& run : f.runs) ASSERT_TRUE(run->waits_after(PROMPT, 120, DIVES + 1));
  for (Folder& f : folders)
    for (auto& run : f.runs) run->signal(SIGTERM);
  for (Folder& f : folders) {
    SCOPED_TRACE(f.home.path().string());
    for (auto& run : f.runs) {
      const ProgramRun ended = run->end(30);
      EXPECT_TRUE(ended.ended_by(SIGTERM)) << "wait status " << ended.status << "\n" << ended.notes;
    }
    EXPECT_TRUE(f.holder->release());
    const std::string protocol = f.home.read("PROT/PROTOCOL.TXT");
    ASSERT_TRUE(protocol.starts_with(earlier));
    std::vector<std::string> lines = testing::split_lines(protocol.substr(earlier.size()));
    std::erase(lines, "");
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
    EXPECT_TRUE(run.ended_by(c.signal)) << "wait status " << run.status << "\n" << run.notes;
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
