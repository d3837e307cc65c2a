// The waits of the program, the note of an ending signal, the end by the
// signal and the commands of the shell escape. A note, once set, stays for
// the life of the process: each case runs in a child process of its own.
#include "platform/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "support/child_process.hpp"
#include "support/session.hpp"

namespace orva {
namespace {

using namespace std::chrono_literals;
using testing::byte_arrives;
using testing::Child;
using testing::Pipe;

// A child tells how its wait ended by its exit code.
int exit_code_of(Wait w) { return 10 + static_cast<int>(w); }

// How a child ended, in words: the wait it reported, another exit code, the
// signal that ended it, or "hangs".
std::string outcome(const std::optional<int>& status) {
  if (!status) return "hangs";
  if (WIFSIGNALED(*status)) return "ended by signal " + std::to_string(WTERMSIG(*status));
  const int code = WEXITSTATUS(*status);
  const std::pair<Wait, const char*> waits[] = {
      {Wait::Ready, "Ready"}, {Wait::Signal, "Signal"}, {Wait::TimedOut, "TimedOut"}, {Wait::Failed, "Failed"}};
  for (const auto& [w, name] : waits)
    if (code == exit_code_of(w)) return name;
  return "exit " + std::to_string(code);
}

// The blocking points of the program, each on something that never gets
// ready: a pipe nobody writes, a full pipe nobody reads, a plain sleep.
struct Blocking {
  const char* what;
  std::function<Wait(Clock::time_point, const SignalNote*)> wait;
};
const Blocking BLOCKING[] = {
    {"a read of a pipe nobody writes",
     [](Clock::time_point deadline, const SignalNote* stop) {
       Pipe input;
       return wait_until_ready(input.read, Readiness::Read, deadline, stop);
     }},
    {"a write to a full pipe nobody reads",
     [](Clock::time_point deadline, const SignalNote* stop) {
       Pipe screen;
       if (!testing::fill_pipe(screen.write)) ::_exit(3);
       return wait_until_ready(screen.write, Readiness::Write, deadline, stop);
     }},
    {"a sleep", [](Clock::time_point deadline, const SignalNote* stop) { return sleep_until(deadline, stop); }},
};

// A signal noted before the call ends a wait that stops at signals at once;
// a wait that does not (the end of a run) goes on to its deadline.
TEST(ProcessWait, ANotedSignalEndsAWaitThatStopsAtSignalsAtOnce) {
  for (const Blocking& b : BLOCKING) {
    for (const bool stop : {true, false}) {
      SCOPED_TRACE(std::string(b.what) + (stop ? ", stopping at signals" : ", not stopping at signals"));
      const auto started = Clock::now();
      Child child([&] {
        process_note().note(SIGTERM);
        const Clock::time_point deadline = Clock::now() + (stop ? 10s : 100ms);
        const Wait w = b.wait(deadline, stop ? &process_note() : nullptr);
        if (w == Wait::TimedOut && Clock::now() < deadline) return 4;  // timed out early
        return exit_code_of(w);
      });
      ASSERT_TRUE(child.started());
      EXPECT_EQ(outcome(child.wait(30)), stop ? "Signal" : "TimedOut");
      if (stop) {
        EXPECT_LT(Clock::now() - started, 5s) << "the wait went on after the note";
      }
    }
  }
}

// The handler that process_setup installs notes each of the three ending
// signals, and the next wait sees the note: a signal that came just before
// the wait is not lost.
TEST(ProcessWait, EachEndingSignalIsNotedAndEndsTheNextWait) {
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(s));
    Child child([&] {
      process_setup();
      ::raise(s);
      if (process_note().signal() != s) return 5;
      return exit_code_of(sleep_until(Clock::now() + 60s, &process_note()));
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(outcome(child.wait(30)), "Signal");
  }
}

// A termination signal that comes while the program waits ends the wait
// within a moment, long before its deadline. It is sent once the child is
// asleep, past the wait's look at the note: a wait that let the signal in
// between that look and its sleep would miss it until the deadline.
TEST(ProcessWait, ATerminationDuringAWaitEndsIt) {
  for (const Blocking& b : BLOCKING) {
    SCOPED_TRACE(b.what);
    Pipe waiting;
    Child child([&] {
      process_setup();
      waiting.send();
      return exit_code_of(b.wait(Clock::now() + 60s, &process_note()));
    });
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(byte_arrives(waiting.read, 30));
    ASSERT_TRUE(testing::asleep_within(child.pid(), 30));
    const auto signalled = Clock::now();
    ::kill(child.pid(), SIGTERM);
    EXPECT_EQ(outcome(child.wait(20)), "Signal");
    EXPECT_LT(Clock::now() - signalled, 5s) << "the signal was lost until the deadline";
  }
}

// The signal that came first is the one the run ends by: a second one,
// during the end, changes nothing.
TEST(ProcessWait, TheFirstEndingSignalStaysNoted) {
  const std::pair<int, int> cases[] = {{SIGTERM, SIGINT}, {SIGINT, SIGHUP}, {SIGHUP, SIGTERM}};
  for (const auto& c : cases) {
    const int first = c.first, second = c.second;
    SCOPED_TRACE(std::string(strsignal(first)) + ", then " + strsignal(second));
    Child child([&] {
      process_setup();
      ::raise(first);
      ::raise(second);
      process_note().note(second);
      return process_note().signal();
    });
    ASSERT_TRUE(child.started());
    const std::optional<int> status = child.wait(30);
    ASSERT_TRUE(status && WIFEXITED(*status)) << outcome(status);
    EXPECT_EQ(WEXITSTATUS(*status), first);
  }
}

// A signal the run was started to ignore (nohup, a background job's
// interrupt) stays ignored: it is not noted and ends no wait. The other
// ending signals are still noted.
TEST(ProcessWait, ASignalTheRunWasStartedToIgnoreStaysIgnored) {
  for (const int s : {SIGINT, SIGHUP, SIGTERM}) {
    SCOPED_TRACE(strsignal(s));
    Child child([&] {
      ::signal(s, SIG_IGN);
      process_setup();
      struct sigaction now {};
      if (::sigaction(s, nullptr, &now) != 0 || now.sa_handler != SIG_IGN) return 5;  // no longer ignored
      ::raise(s);
      const Wait w = sleep_until(Clock::now() + 100ms, &process_note());
      if (process_note().signal() != 0) return 6;  // noted
      if (w != Wait::TimedOut) return exit_code_of(w);
      const int other = s == SIGTERM ? SIGINT : SIGTERM;
      ::raise(other);
      return process_note().signal() == other ? 0 : 7;  // another ending signal is not noted
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(outcome(child.wait(30)), "exit 0");
  }
}

// The run ends by the signal itself, though its handler notes the signal
// and the signal is blocked, as in the middle of a wait: its parent (a
// shell, a script) sees which signal ended it.
TEST(ProcessEnd, EndsTheProcessByTheSignal) {
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(s));
    Child child([&]() -> int {
      process_setup();
      sigset_t ending;
      sigemptyset(&ending);
      for (const int e : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&ending, e);
      ::sigprocmask(SIG_BLOCK, &ending, nullptr);
      end_by_signal(s);
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(outcome(child.wait(30)), "ended by signal " + std::to_string(s));
  }
}

// A child whose standard output is the pipe: what it and its commands
// write, and how it ended.
struct Printed {
  std::string text;
  std::string outcome;
};
Printed run_printing(const std::function<int()>& child_main) {
  Pipe out;
  Child child([&] {
    if (::dup2(out.write, STDOUT_FILENO) < 0) return 2;
    out.close_read();
    out.close_write();
    return child_main();
  });
  out.close_write();
  if (!child.started()) return {"", "not started"};
  Printed printed;
  printed.text = testing::read_to_end(out.read, 30);
  printed.outcome = outcome(child.wait(30));
  return printed;
}

// The line goes through /bin/sh, and the program goes on once the command
// has ended.
TEST(ShellCommand, RunsTheLineThroughTheShellAndWaitsForTheCommand) {
  const Printed printed = run_printing([] {
    process_setup();
    run_shell_command("echo one | tr a-z A-Z; sleep 0.2; echo two", process_note());
    return ::write(STDOUT_FILENO, "back\n", 5) == 5 ? 0 : 2;
  });
  EXPECT_EQ(printed.outcome, "exit 0");
  EXPECT_EQ(printed.text, "ONE\ntwo\nback\n");
}

// An interrupt while a command runs is the command's, as the terminal
// sends it to the foreground: the command starts with the interrupt as the
// run was started with it, though the run catches it, and the run neither
// notes nor ends by an interrupt sent to it meanwhile. Afterwards the run
// catches the interrupt again, or goes on ignoring it.
TEST(ShellCommand, AnInterruptIsTheCommandsAndNotTheRuns) {
  struct Case {
    const char* what;
    bool started_ignoring;
    const char* command;
    std::string printed;
  } cases[] = {
      {"the command interrupts itself", false, "kill -INT $$; echo survived", ""},
      {"the run was started to ignore interrupts", true, "kill -INT $$; echo survived", "survived\n"},
      {"the command interrupts the run", false, "kill -INT $PPID; echo sent", "sent\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Printed printed = run_printing([&] {
      if (c.started_ignoring) ::signal(SIGINT, SIG_IGN);
      process_setup();
      run_shell_command(c.command, process_note());
      if (process_note().signal() != 0) return 5;  // the run noted the command's interrupt
      ::raise(SIGINT);
      return process_note().signal() == (c.started_ignoring ? 0 : SIGINT) ? 0 : 6;  // the run's own action is lost
    });
    EXPECT_EQ(printed.outcome, "exit 0");
    EXPECT_EQ(printed.text, c.printed);
  }
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process of the command the file names, where it still runs: it is
// killed. A test that leaves a command running ends it so.
struct CommandCleanup {
  std::filesystem::path pid_file;
  ~CommandCleanup() {
    pid_t pid = 0;
    try {
      pid = static_cast<pid_t>(std::stol(file_text(pid_file)));
    } catch (...) {
      return;
    }
    if (pid > 1 && command_of(pid).rfind("sleep", 0) == 0) ::kill(pid, SIGKILL);
  }
  static std::string command_of(pid_t pid) {
    return file_text("/proc/" + std::to_string(pid) + "/cmdline");
  }
};

// A termination signal while a command runs ends the wait for it at once;
// the command is left running, as a terminal that hangs up leaves it: no
// signal from the run has come to it when the child ends it with one of its
// own, which comes after any that the run sent.
TEST(ShellCommand, ATerminationEndsTheWaitAndLeavesTheCommandRunning) {
  testing::TempHome home;
  const std::filesystem::path pid_file = home.path() / "command.pid";
  CommandCleanup cleanup{pid_file};
  const std::string command =
      "echo $$ > '" + pid_file.string() + "'; kill -TERM $PPID; exec sleep 30 </dev/null >/dev/null 2>&1";
  const auto started = Clock::now();
  Child child([&] {
    process_setup();
    run_shell_command(command, process_note());
    if (process_note().signal() != SIGTERM) return 5;
    pid_t pid = 0;
    try {
      pid = static_cast<pid_t>(std::stol(file_text(pid_file)));
    } catch (...) {
      return 6;  // no process number
    }
    // A real-time signal comes after every standard one pending.
    if (::kill(pid, SIGRTMAX) != 0) return 7;  // the command has ended and is gone
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return 8;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGRTMAX ? 0 : 9;  // the command ended otherwise
  });
  ASSERT_TRUE(child.started());
  EXPECT_EQ(outcome(child.wait(20)), "exit 0");
  EXPECT_LT(Clock::now() - started, 5s) << "the run waited for the command";
}

// A descriptor that never blocks, or one that cannot be opened anew, has no
// twin.
TEST(NonblockingTwin, NoneForARegularFileOrASocket) {
  testing::TempHome home;
  home.write("file", "text\n");
  const int file = ::open((home.path() / "file").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(file, 0);
  int sockets[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  for (const Readiness r : {Readiness::Read, Readiness::Write}) {
    EXPECT_EQ(nonblocking_twin(file, r), -1) << "a regular file";
    EXPECT_EQ(nonblocking_twin(sockets[0], r), -1) << "a socket";
  }
  ::close(file);
  ::close(sockets[0]);
  ::close(sockets[1]);
}

bool nonblocking(int fd) { return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0; }

// A pipe's twin is the same pipe, non-blocking, while the descriptor the
// program shares with its caller stays as it was: blocking.
TEST(NonblockingTwin, APipesTwinIsTheSamePipeNonBlocking) {
  Pipe pipe;
  const int reading = nonblocking_twin(pipe.read, Readiness::Read);
  const int writing = nonblocking_twin(pipe.write, Readiness::Write);
  ASSERT_GE(reading, 0);
  ASSERT_GE(writing, 0);
  EXPECT_TRUE(nonblocking(reading));
  EXPECT_TRUE(nonblocking(writing));
  EXPECT_FALSE(nonblocking(pipe.read));
  EXPECT_FALSE(nonblocking(pipe.write));
  char c = 0;
  EXPECT_EQ(::read(reading, &c, 1), -1) << "a read of nothing blocks";
  EXPECT_EQ(errno, EAGAIN);
  ASSERT_EQ(::write(writing, "w", 1), 1);
  ASSERT_EQ(::read(pipe.read, &c, 1), 1);
  EXPECT_EQ(c, 'w');
  ASSERT_EQ(::write(pipe.write, "r", 1), 1);
  ASSERT_EQ(::read(reading, &c, 1), 1);
  EXPECT_EQ(c, 'r');
  ::close(reading);
  ::close(writing);
}

}  // namespace
}  // namespace orva
