#include "platform/terminal_platform.hpp"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/format.hpp"

namespace orva {

std::filesystem::path data_folder_from_environment() {
  if (const char* home = std::getenv("ORVA_HOME"); home && *home) return home;
  if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / "ORVA";
  return "ORVA";
}

TerminalPlatform::TerminalPlatform(std::unique_ptr<Graphics> graphics, const SignalNote& note)
    : Platform(note),
      graphics_(graphics ? std::move(graphics) : std::make_unique<NullGraphics>()),
      data_folder_(data_folder_from_environment()),
      in_(STDIN_FILENO, note),
      out_(STDOUT_FILENO),
      err_(STDERR_FILENO),
      protocol_(note) {}

namespace {

bool not_ready(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool is_regular(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Another program that shares the terminal or pipe may have made it
// non-blocking; the console reads and writes it through a non-blocking twin
// of its own anyway, and waits as on a blocking one.
ConsoleStream::ConsoleStream(int fd, Readiness readiness)
    : fd_(fd), twin_(nonblocking_twin(fd, readiness)), regular_(is_regular(fd)) {}

ConsoleStream::~ConsoleStream() {
  if (twin_ >= 0) ::close(twin_);
}

// The next byte of the input, or -1 at its end, at a read error or at a
// noted ending signal.
int ConsoleInput::next_byte() {
  if (at_ < size_) return static_cast<unsigned char>(buffer_[at_++]);
  const int fd = stream_.fd();
  while (!ended_ && note_.signal() == 0) {
    if (stream_.may_block()) {
      const Wait ready = wait_until_ready(fd, Readiness::Read, std::nullopt, &note_);
      if (ready == Wait::Signal) break;
      if (ready == Wait::Failed) ended_ = true;
    }
    const ssize_t n = ::read(fd, buffer_, sizeof buffer_);
    if (n > 0) {
      size_ = static_cast<std::size_t>(n);
      at_ = 1;
      return static_cast<unsigned char>(buffer_[0]);
    }
    if (n < 0 && errno == EINTR) continue;
    // Nothing typed yet is no end of the input: the console waits for it.
    if (n < 0 && not_ready(errno)) {
      const Wait ready = wait_until_ready(fd, Readiness::Read, std::nullopt, &note_);
      if (ready == Wait::Ready || ready == Wait::Signal) continue;
    }
    ended_ = true;
  }
  return -1;
}

std::optional<TypedLine> ConsoleInput::read_line() {
  // Only what is kept is held: the rest of a longer line is dropped as it
  // arrives, so no line, however long or endless, costs more memory. Three
  // bytes beyond the kept ones are held: the rest of a character the edge
  // falls into, which shows whether the edge cuts it.
  constexpr std::size_t HELD = CONSOLE_LINE_LENGTH + 3;
  TypedLine line;
  std::size_t length = 0;  // characters of the line, kept or not
  int last = '\n';
  int c;
  while ((c = next_byte()) >= 0 && c != '\n') {
    ++length;
    last = c;
    if (line.text.size() < HELD) line.text.push_back(static_cast<char>(c));
  }
  if (c < 0 && length == 0) return std::nullopt;
  if (last == '\r') {
    --length;
    if (line.text.size() > length) line.text.pop_back();
  }
  line.cut = length > CONSOLE_LINE_LENGTH;
  line.text = first_bytes(line.text, CONSOLE_LINE_LENGTH);
  return line;
}

bool ConsoleOutput::write(std::string_view text, Deadline deadline, const SignalNote* stop_at) {
  const int fd = stream_.fd();
  const bool may_block = stream_.may_block();
  while (!text.empty()) {
    // A pipe that is ready takes PIPE_BUF bytes without blocking.
    if (may_block && wait_until_ready(fd, Readiness::Write, deadline, stop_at) != Wait::Ready) return false;
    const ssize_t n = ::write(fd, text.data(), may_block ? std::min<std::size_t>(text.size(), PIPE_BUF) : text.size());
    if (n > 0) {
      line_open_ = text[static_cast<std::size_t>(n) - 1] != '\n';
      text.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && not_ready(errno) && wait_until_ready(fd, Readiness::Write, deadline, stop_at) == Wait::Ready)
      continue;
    return false;
  }
  return true;
}

// The screen text waits for a slow reader as long as it takes, since text
// given up would be lost, until an ending signal comes. From then on the
// end of the run writes its last lines within SIGNAL_SCREEN_WAIT in all,
// each on a line of its own, and a second signal changes nothing.
void TerminalPlatform::write_to(ConsoleOutput& out, std::string_view text) {
  if (ending_signal() == 0) {
    (void)out.write(text, std::nullopt, &signal_note());
    return;
  }
  if (!end_by_) end_by_ = Clock::now() + SIGNAL_SCREEN_WAIT;
  (void)out.write(out.line_open() ? "\n" + std::string(text) : text, end_by_, nullptr);
}

// One write for each line, so that a line reaches the screen whole.
void TerminalPlatform::console_write_line(std::string_view text) { write_to(out_, std::string(text) + '\n'); }

void TerminalPlatform::console_write_prompt(std::string_view text) { write_to(out_, text); }

std::optional<TypedLine> TerminalPlatform::console_read_line() {
  std::optional<TypedLine> line = in_.read_line();
  // A line cut short by the signal is no answer.
  if (ending_signal() != 0) return std::nullopt;
  return line;
}

void TerminalPlatform::console_run_command(std::string_view line) {
  // The screen text before it is written already: the console holds none back.
  run_shell_command(std::string(line), signal_note());
}

void TerminalPlatform::console_note(std::string_view text) { write_to(err_, std::string(text) + '\n'); }

std::filesystem::path TerminalPlatform::data_folder() const { return data_folder_; }

namespace {
std::tm local_now(int* hundredths) {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  if (hundredths) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    *hundredths = static_cast<int>(ms / 10);
  }
  return tm;
}
}  // namespace

LocalDate TerminalPlatform::clock_local_date() {
  std::tm tm = local_now(nullptr);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

LocalTime TerminalPlatform::clock_local_time() {
  int hundredths = 0;
  std::tm tm = local_now(&hundredths);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, hundredths};
}

double TerminalPlatform::clock_process_seconds() {
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

}  // namespace orva
