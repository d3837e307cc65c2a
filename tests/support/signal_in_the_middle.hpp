// An ending signal that comes in the middle of what a test runs, as a
// diver's Ctrl-C comes in the middle of a long computation: a timer's
// signal, whose handler notes SIGTERM in the fake platform's note as the
// process's handler notes it in a run. Nothing but the handler writes the
// note meanwhile, and the computation sees it only where it looks.
#pragma once

#include <signal.h>
#include <sys/time.h>

#include <chrono>

#include "support/fake_platform.hpp"

namespace orva::testing {

class SignalInTheMiddle {
 public:
  SignalInTheMiddle(FakePlatform& p, std::chrono::microseconds after) {
    noted_in = &p;
    struct sigaction action {};
    action.sa_handler = [](int) { noted_in->note_signal(SIGTERM); };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGALRM, &action, &old_);
    const itimerval once{{0, 0}, {static_cast<time_t>(after.count() / 1000000), static_cast<suseconds_t>(after.count() % 1000000)}};
    ::setitimer(ITIMER_REAL, &once, nullptr);
  }
  ~SignalInTheMiddle() {
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &old_, nullptr);
    noted_in = nullptr;
  }
  SignalInTheMiddle(const SignalInTheMiddle&) = delete;
  SignalInTheMiddle& operator=(const SignalInTheMiddle&) = delete;

 private:
  static inline FakePlatform* volatile noted_in = nullptr;
  struct sigaction old_ {};
};

}  // namespace orva::testing
