/*
 * Drives the built program in a forked child. The child takes a process group of its own and wires
 * the typing pipe to standard input, the notes pipe to standard error, and the screen pipe or
 * nothing to standard output. It then execs the program. The parent keeps only the read ends of
 * screen and notes and the write end of typing. Every wait for text goes through reads_until,
 * which has read_some poll both pipes into output_ and notes_. It stops when the condition holds,
 * the deadline passes or both pipes have closed.
 */
#include "support/running_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>

namespace orva::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::size_t count_of(const std::string& in, const std::string& text) {
  std::size_t found = 0;
  // The search resumes one byte after each match, so overlapping matches count: "aa" in "aaa"
  // gives 2.
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++found;
  return found;
}

}  // namespace

RunningProgram::RunningProgram(const TempHome& home, Screen screen, const std::function<bool()>& prepare)
    : screen_(screen), program_([&] {
        // Any failed setup step exits with 126, which the ProgramRun from end() shows as
        // exited_with(126), apart from exec_program's 127.
        if (::setpgid(0, 0) != 0) return 126;
        // Made small before the program can have written anything to it.
        if (screen == Screen::Small && ::fcntl(out_.write, F_SETPIPE_SZ, 4096) < 0) return 126;
        if (::dup2(typing_.read, 0) < 0 || ::dup2(err_.write, 2) < 0) return 126;
        if (screen == Screen::Nowhere)
          ::close(1);
        else if (::dup2(out_.write, 1) < 0)
          return 126;
        if (prepare && !prepare()) return 126;
        return exec_program(home);
      }) {
  // A shell sets the job's group on its side too, so that a signal to the
  // group finds it even before the child has set it; once the program runs,
  // the child has, and this fails.
  if (program_.started()) ::setpgid(program_.pid(), program_.pid());
  // Dropping the parent's copies of the write ends lets reads return 0 once the program has closed
  // its own. Dropping typing's read end means the program's input ends when typing_.write is
  // closed.
  out_.close_write();
  err_.close_write();
  typing_.close_read();
  if (screen == Screen::Gone) out_.close_read();
  ::fcntl(typing_.write, F_SETFL, ::fcntl(typing_.write, F_GETFL) | O_NONBLOCK);
}

void RunningProgram::type(const std::string& lines) { write_unless_gone(typing_.write, lines); }

bool RunningProgram::screen_has(const std::string& text, int seconds, int count) {
  return reads_until([&] { return count_of(output_, text) >= static_cast<std::size_t>(count); }, seconds);
}

bool RunningProgram::notes_have(const std::string& text, int seconds, int count) {
  return reads_until([&] { return count_of(notes_, text) >= static_cast<std::size_t>(count); }, seconds);
}

bool RunningProgram::waits_after(const std::string& text, int seconds, int count) {
  // The text must occur exactly `count` times and end the output. With count 2, the program must
  // be at the second showing of the prompt, not past it.
  return reads_until(
      [&] { return count_of(output_, text) == static_cast<std::size_t>(count) && output_.ends_with(text); }, seconds);
}

void RunningProgram::read_what_came() {
  while (read_some(0)) {
  }
}

void RunningProgram::signal(int s) const { ::kill(program_.pid(), s); }

void RunningProgram::interrupt_the_group() const { ::kill(-program_.pid(), SIGINT); }

bool RunningProgram::fill_screen() {
  read_what_came();
  return fill_pipe_at("/proc/" + std::to_string(program_.pid()) + "/fd/1");
}

void RunningProgram::let_the_screen_fill(int seconds) {
  const int capacity = ::fcntl(out_.read, F_GETPIPE_SZ);
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  int waiting = 0;
  // Waits until at most one page (4096 bytes) of the pipe is left free, or the deadline passes. If
  // the capacity query fails, it returns -1, and only the final pause follows.
  while (capacity > 0 && ::ioctl(out_.read, FIONREAD, &waiting) == 0 && waiting < capacity - 4096 &&
         Clock::now() < deadline)
    ::usleep(1000);
  ::usleep(100 * 1000);
}

ProgramRun RunningProgram::end(int seconds, bool read_after_the_end) {
  typing_.close_write();
  std::optional<int> status;
  // Without reading first, output left unread in a full screen pipe could keep the program from
  // ending within the wait.
  if (read_after_the_end) status = program_.wait(seconds);
  // To the ends of both pipes.
  reads_until([] { return false; }, seconds);
  if (!read_after_the_end) status = program_.wait(seconds);
  ProgramRun run;
  run.ended = status.has_value();
  run.status = status.value_or(-1);
  run.output = output_;
  run.notes = notes_;
  return run;
}

int RunningProgram::screen() const {
  return screen_ == Screen::Read || screen_ == Screen::Small ? out_.read : -1;
}

bool RunningProgram::reads_until(const std::function<bool()>& seen, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (!seen()) {
    if (Clock::now() > deadline || (screen() < 0 && err_.read < 0)) return false;
    read_some(50);
  }
  return true;
}

bool RunningProgram::read_some(int milliseconds) {
  pollfd p[] = {{screen(), POLLIN, 0}, {err_.read, POLLIN, 0}};
  if (::poll(p, 2, milliseconds) <= 0) return false;
  Pipe* pipes[] = {&out_, &err_};
  std::string* into[] = {&output_, &notes_};
  bool came = false;
  for (int i = 0; i < 2; ++i) {
    if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t n = ::read(p[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      into[i]->append(buffer, static_cast<std::size_t>(n));
      came = true;
    } else if (n == 0 || errno != EINTR) {
      pipes[i]->close_read();
    }
  }
  return came;
}

}  // namespace orva::testing
