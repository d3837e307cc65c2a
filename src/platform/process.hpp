// The process the program runs in: its standard descriptors, the ending
// signals and every wait of the program. process.cpp tells how they meet.
#pragma once

#include <chrono>
#include <csignal>
#include <optional>
#include <string>

namespace orva {

// Called first in main, before anything opens a file.
void process_setup();

// Where an ending signal (SIGINT, SIGTERM or SIGHUP) is noted: the one that
// came first, 0 while none came; the first one noted stays.
class SignalNote {
 public:
  int signal() const { return signal_; }
  void note(int signal) {
    if (signal_ == 0) signal_ = signal;
  }

 private:
  volatile std::sig_atomic_t signal_ = 0;
};

// The process's note, which the handler of the ending signals writes.
SignalNote& process_note();
// Ends the process by the signal's default action, so that its parent sees
// which signal ended it.
[[noreturn]] void end_by_signal(int signal);

using Clock = std::chrono::steady_clock;
// When a wait gives up; none: it waits as long as it takes.
using Deadline = std::optional<Clock::time_point>;

enum class Readiness { Read, Write };
enum class Wait {
  Ready,     // the descriptor is ready (or hung up: the next call tells)
  Signal,    // an ending signal is noted
  TimedOut,  // the deadline passed
  Failed,    // the descriptor cannot be waited for
};

// Waits until the descriptor is ready, the deadline passes or, given a note
// `stop_at`, a signal is noted in it, before the call or during it; none: the
// wait does not stop at signals.
Wait wait_until_ready(int fd, Readiness readiness, Deadline deadline, const SignalNote* stop_at);
// Sleeps until the deadline; a signal noted in `stop_at` ends the sleep
// early, as in wait_until_ready.
Wait sleep_until(Clock::time_point deadline, const SignalNote* stop_at);

// A new non-blocking descriptor of the terminal, pipe or device behind the
// standard descriptor `fd`, opened for reading or writing; -1 where there is
// none to be had (a regular file, which never blocks, or a socket).
int nonblocking_twin(int fd, Readiness readiness);

// Runs the line through /bin/sh and waits for the command to end. An
// interrupt goes to the command, as the terminal sends it to the foreground;
// a termination or a hangup noted in `note` ends the wait and leaves the
// command running.
void run_shell_command(const std::string& line, const SignalNote& note);

}  // namespace orva
