// The process the program runs in: its standard descriptors, the ending
// signals and every wait of the program. process.cpp tells how they meet.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace orva {

// Called first in main, before anything opens a file.
void process_setup();

// The ending signal (SIGINT, SIGTERM or SIGHUP) that came first, 0 while
// none came.
int noted_signal();
// Notes the signal as the handler does; the first one noted stays. Tests
// call it to find a blocking point with a signal pending.
void note_signal(int signal);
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

// Waits until the descriptor is ready, the deadline passes or, with
// `stop_at_signal`, an ending signal is noted, before the call or during it.
Wait wait_until_ready(int fd, Readiness readiness, Deadline deadline, bool stop_at_signal);
// Sleeps until the deadline; with `stop_at_signal` an ending signal ends the
// sleep early, as in wait_until_ready.
Wait sleep_until(Clock::time_point deadline, bool stop_at_signal);

// A new non-blocking descriptor of the terminal, pipe or device behind the
// standard descriptor `fd`, opened for reading or writing; -1 where there is
// none to be had (a regular file, which never blocks, or a socket).
int nonblocking_twin(int fd, Readiness readiness);

// Runs the line through /bin/sh and waits for the command to end. An
// interrupt goes to the command, as the terminal sends it to the foreground;
// a termination or a hangup ends the wait and leaves the command running.
void run_shell_command(const std::string& line);

}  // namespace orva
