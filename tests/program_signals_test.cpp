// The built program ended by a signal while it writes its files, waits for a
// command of the shell escape or computes, as a shell starts it and as a
// terminal, a closed session or a service manager signals it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/running_program.hpp"
#include "support/session.hpp"

namespace orva {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ProgramRun;
using testing::RunningProgram;
using testing::TempHome;

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};

// The comment and a dive: the state files and pictures have a dive in
// them.
const std::string DIVE = "Riff\nD\n30.\n25.\n";
const std::string FAREWELL = "See you later alligator";

// The dive written to the state file RIFF again and again, or plotted and
// saved as a picture again and again, far more often than the run gets to
// before the signal.
std::string again_and_again(const std::string& command) {
  std::string typed = DIVE;
  for (int i = 0; i < 200; ++i) typed += command;
  return typed;
}
const std::string WRITE_STATE = "F\nRIFF\nW\n";
const std::string STATE_WRITTEN = "WRITE = W, READ = R ?  was jetzt?";
const std::string STATE_FILE = "RIFF    .TXT";
const std::string PLOT = "P\n\n";
const std::string PICTURE_SAVED = "Grafik gespeichert: ";

// The folder's files as a run that ended by Q leaves them.
std::vector<std::string> reference_files(const std::string& typed, const std::string& folder) {
  TempHome home;
  RunningProgram program(home);
  if (!program.started()) return {};
  program.type(typed + "q\n");
  const ProgramRun run = program.end(60);
  EXPECT_TRUE(run.exited_with(0)) << "the reference run: wait status " << run.status << "\n" << run.notes;
  std::vector<std::string> files;
  for (const std::string& name : testing::names_in(home.path() / folder)) files.push_back(file_text(home.path() / folder / name));
  return files;
}

// The files made in a folder: the test learns when a hidden one, the
// temporary file of a write, is made.
class FolderWatch {
 public:
  explicit FolderWatch(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  bool watching() const { return fd_ >= 0; }
  // Whether a hidden file is made from now on, within `seconds`; those made
  // before are passed over. `meanwhile` runs between the looks.
  bool hidden_file_made(int seconds, const std::function<void()>& meanwhile) {
    while (next_hidden_file(0, [] {})) {
    }
    return next_hidden_file(seconds * 1000, meanwhile);
  }

 private:
  bool next_hidden_file(int milliseconds, const std::function<void()>& meanwhile) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    do {
      meanwhile();
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && event->name[0] == '.') return true;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      if (n > 0) continue;
      pollfd p{fd_, POLLIN, 0};
      (void)::poll(&p, 1, 10);
    } while (Clock::now() < deadline);
    return false;
  }
  int fd_;
};

// A program that makes its files in the folder again and again; the moment
// the test sends it the ending signal: once the first file is reported written
// (wherever the run is then), or once it has begun the temporary file of a
// later one (mostly while it writes that file).
struct SignalledWhileWriting {
  const char* what;
  bool at_a_temporary_file;
};
const SignalledWhileWriting MOMENTS[] = {
    {"once the first file is reported written", false},
    {"once a temporary file is made", true},
};

// Runs the program on a dive and the command that makes a file, typed again
// and again, sends it the signal at the moment, and returns how it ended.
ProgramRun signalled_while_writing(const TempHome& home, const std::string& command, const fs::path& folder,
                                   const std::function<bool(RunningProgram&)>& first_file_written,
                                   const SignalledWhileWriting& moment, int s) {
  fs::create_directories(folder);
  FolderWatch watch(folder);
  EXPECT_TRUE(watch.watching());
  RunningProgram program(home);
  if (!program.started()) return {};
  program.type(again_and_again(command));
  EXPECT_TRUE(first_file_written(program)) << "no file made";
  if (moment.at_a_temporary_file) {
    // However long the test waits, the run has the command to do again, and
    // its screen is read.
    EXPECT_TRUE(watch.hidden_file_made(60, [&] {
      program.type(command);
      program.read_what_came();
    })) << "no temporary file made";
  }
  program.signal(s);
  return program.end(60);
}

// A state file written again and again when the signal comes is whole,
// as a run that ends by Q writes it, and no temporary file of the write is
// left beside it: the write goes on to its end, and the run ends by the
// signal afterwards, without a farewell.
TEST(ProgramSignals, AStateFileIsWholeAfterAnEndingSignal) {
  const std::vector<std::string> reference = reference_files(DIVE + WRITE_STATE, "PROT");
  ASSERT_EQ(reference.size(), 2u) << "the protocol and the state file";
  const std::string whole = reference[1];
  ASSERT_EQ(std::count(whole.begin(), whole.end(), '\n'), 22);
  for (const SignalledWhileWriting& moment : MOMENTS) {
    for (const int s : ENDING_SIGNALS) {
      SCOPED_TRACE(std::string(strsignal(s)) + " " + moment.what);
      TempHome home;
      const ProgramRun run = signalled_while_writing(
          home, WRITE_STATE, home.path() / "PROT",
          [](RunningProgram& program) { return program.screen_has(STATE_WRITTEN, 60); }, moment, s);
      EXPECT_TRUE(run.ended_by(s)) << "wait status " << run.status << "\n" << run.notes;
      EXPECT_EQ(run.output.find(FAREWELL), std::string::npos);
      EXPECT_EQ(testing::names_in(home.path() / "PROT"), (std::vector<std::string>{"PROTOCOL.TXT", STATE_FILE}));
      EXPECT_TRUE(home.read("PROT/" + STATE_FILE) == whole) << "the state file differs from a whole one";
    }
  }
}

// The same for the pictures of a plot saved again and again: each picture
// there is whole, as a run that ends by Q saves it, and no temporary file
// is left beside them.
TEST(ProgramSignals, APictureIsWholeAfterAnEndingSignal) {
  const std::vector<std::string> reference = reference_files(DIVE + PLOT, "PLOTS");
  ASSERT_EQ(reference.size(), 1u);
  const std::string whole = reference[0];
  ASSERT_EQ(whole.rfind("\x89PNG\r\n\x1a\n", 0), 0u);
  for (const SignalledWhileWriting& moment : MOMENTS) {
    for (const int s : ENDING_SIGNALS) {
      SCOPED_TRACE(std::string(strsignal(s)) + " " + moment.what);
      TempHome home;
      const ProgramRun run = signalled_while_writing(
          home, PLOT, home.path() / "PLOTS",
          [](RunningProgram& program) { return program.notes_have(PICTURE_SAVED, 60); }, moment, s);
      EXPECT_TRUE(run.ended_by(s)) << "wait status " << run.status << "\n" << run.notes;
      EXPECT_EQ(run.output.find(FAREWELL), std::string::npos);
      const std::vector<std::string> names = testing::names_in(home.path() / "PLOTS");
      ASSERT_FALSE(names.empty());
      for (std::size_t i = 0; i < names.size(); ++i) {
        char numbered[32];
        std::snprintf(numbered, sizeof numbered, "P-%04zu.png", i + 1);
        EXPECT_EQ(names[i], numbered) << "a picture's temporary file or a gap";
        EXPECT_TRUE(home.read("PLOTS/" + names[i]) == whole) << names[i] << " differs from a whole picture";
      }
      EXPECT_EQ(testing::names_in(home.path() / "PROT"), std::vector<std::string>{"PROTOCOL.TXT"});
    }
  }
}

// A command of the shell escape that writes its process number to the file
// and sleeps for long, its output nowhere the test reads; the cleanup kills
// it where it still runs.
struct LongCommand {
  fs::path pid_file;
  std::string line() const { return "echo $$ > " + pid_file.string() + "; exec sleep 30 >/dev/null 2>&1"; }
  // Whether the command runs, within `seconds`.
  bool runs(int seconds) const {
    const auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (pid() <= 0) {
      if (Clock::now() > deadline) return false;
      ::usleep(10 * 1000);
    }
    return true;
  }
  pid_t pid() const {
    const std::string text = file_text(pid_file);
    if (text.empty() || text.back() != '\n') return -1;
    try {
      return static_cast<pid_t>(std::stol(text));
    } catch (...) {
      return -1;
    }
  }
  // Whether the process still runs the command (and is no zombie).
  bool running() const {
    const pid_t p = pid();
    if (p <= 1) return false;
    const std::string status = file_text("/proc/" + std::to_string(p) + "/status");
    return status.rfind("Name:\tsleep\n", 0) == 0 && status.find("State:\tZ") == std::string::npos;
  }
  ~LongCommand() {
    if (running()) ::kill(pid(), SIGKILL);
  }
};

const std::string SHELL_ESCAPE = "zweiter Kommando-Prozessor mit: CMD, dann: zurueck mit EXIT";

// A termination signal while the shell escape waits for its command ends
// the run at once, by the signal, and leaves the command running.
TEST(ProgramSignals, ATerminationDuringAShellCommandEndsTheRunAtOnce) {
  TempHome home;
  const LongCommand command{home.path() / "command.pid"};
  RunningProgram program(home);
  ASSERT_TRUE(program.started());
  program.type("Riff\n!\n" + command.line() + "\n");
  ASSERT_TRUE(command.runs(60));
  const auto signalled = Clock::now();
  program.signal(SIGTERM);
  const ProgramRun run = program.end(20);
  EXPECT_LT(Clock::now() - signalled, 10s) << "the run waited for the command";
  EXPECT_TRUE(run.ended_by(SIGTERM)) << "wait status " << run.status << "\n" << run.notes;
  EXPECT_EQ(run.output.find(FAREWELL), std::string::npos);
  const std::size_t escape = run.output.find(SHELL_ESCAPE);
  EXPECT_NE(escape, std::string::npos);
  EXPECT_EQ(run.output.find(SHELL_ESCAPE, escape + 1), std::string::npos) << "the escape asked again after the signal";
  EXPECT_TRUE(command.running()) << "the command was ended with the run";
}

// An interrupt from the terminal while the shell escape waits for its
// command goes to the command, as system() leaves it: the command ends, and
// the run, which ignores the interrupt meanwhile, goes on with the dialogue
// and ends by Q.
TEST(ProgramSignals, AnInterruptDuringAShellCommandEndsTheCommandOnly) {
  TempHome home;
  const LongCommand command{home.path() / "command.pid"};
  RunningProgram program(home);
  ASSERT_TRUE(program.started());
  program.type("Riff\n!\n" + command.line() + "\n");
  ASSERT_TRUE(command.runs(60));
  program.interrupt_the_group();
  // Well before the command's sleep would end by itself.
  EXPECT_TRUE(program.screen_has(SHELL_ESCAPE, 20, 2)) << "the escape did not go on";
  EXPECT_FALSE(command.running());
  program.type("\nq\n");
  const ProgramRun run = program.end(30);
  EXPECT_TRUE(run.exited_with(0)) << "wait status " << run.status << "\n" << run.notes;
  EXPECT_NE(run.output.find(FAREWELL), std::string::npos);
}

// Ctrl-C in the middle of a numeric prognosis whose step size the diver
// typed far too small (600 000 000 steps a compartment, the better part of a
// minute for the first stop): the run ends within a moment, by the signal,
// without the farewell and the end record: the ascent's record is the
// protocol's last.
TEST(ProgramSignals, AnInterruptInTheMiddleOfALongComputationEndsTheRunWithinAMoment) {
  TempHome home;
  RunningProgram program(home);
  ASSERT_TRUE(program.started());
  program.type("Riff\nD\n30.\n9999.\nON\nA\n27.\n0.000001\nq\n");
  ASSERT_TRUE(program.screen_has("Schrittweite (default = 0.01)?", 60));
  const auto signalled = Clock::now();
  program.interrupt_the_group();
  const ProgramRun run = program.end(60);
  EXPECT_LT(Clock::now() - signalled, 20s) << "the run computed on after the signal";
  EXPECT_TRUE(run.ended_by(SIGINT)) << "wait status " << run.status << "\n" << run.notes;
  EXPECT_EQ(run.output.find("APPROXIMATION"), std::string::npos) << "a stop of the prognosis after the signal";
  EXPECT_EQ(run.output.find(FAREWELL), std::string::npos);
  const std::vector<std::string> protocol = testing::split_lines(file_text(home.prot("PROTOCOL.TXT")));
  ASSERT_FALSE(protocol.empty());
  EXPECT_TRUE(protocol.back().starts_with(" A   27.0")) << protocol.back();
}

}  // namespace
}  // namespace orva
