// The platform of a terminal: standard input and output, the data folder
// named by ORVA_HOME (default $HOME/ORVA), the local clock.
#pragma once

#include <chrono>
#include <memory>

#include "platform/platform.hpp"
#include "platform/process.hpp"
#include "platform/protocol_file.hpp"

namespace orva {

// How long the end of a run that an ending signal cut waits for its screen
// in all: a screen that takes nothing for so long is left.
inline constexpr std::chrono::seconds SIGNAL_SCREEN_WAIT{1};

// A standard descriptor as the console reads or writes it: the terminal or
// pipe behind it through a non-blocking twin of its own where one can be
// had, a regular file as it is.
class ConsoleStream {
 public:
  ConsoleStream(int fd, Readiness readiness);
  ~ConsoleStream();
  ConsoleStream(const ConsoleStream&) = delete;
  ConsoleStream& operator=(const ConsoleStream&) = delete;

  int fd() const { return twin_ >= 0 ? twin_ : fd_; }
  // Without a twin, a descriptor that may block is used only once it is ready.
  bool may_block() const { return twin_ < 0 && !regular_; }

 private:
  int fd_, twin_;
  bool regular_;
};

// The typed lines of the console's input, a standard descriptor.
class ConsoleInput {
 public:
  ConsoleInput(int fd, const SignalNote& note) : note_(note), stream_(fd, Readiness::Read) {}

  // One typed line: its first CONSOLE_LINE_LENGTH bytes without the line
  // end (and a CR before it), a UTF-8 character cut there made blanks as at
  // a field edge; the rest of a longer line is read and dropped, never held.
  // Nothing at the end of the input, at a read error or at an ending signal
  // noted in `note`; an input with nothing typed yet is waited for.
  std::optional<TypedLine> read_line();

 private:
  int next_byte();
  const SignalNote& note_;
  ConsoleStream stream_;
  bool ended_ = false;
  char buffer_[4096];
  std::size_t at_ = 0, size_ = 0;
};

// The screen text or the notes: a standard descriptor written whole,
// however slowly its reader takes the text.
class ConsoleOutput {
 public:
  explicit ConsoleOutput(int fd) : stream_(fd, Readiness::Write) {}

  // Writes the text until it is whole, the deadline passes or an ending
  // signal is noted in `stop_at` (none: it does not stop at signals); false
  // when some of it was dropped there, or where the text cannot be written
  // (the reader gone, the file size limit, a full disk). Later text is tried
  // again.
  bool write(std::string_view text, Deadline deadline, const SignalNote* stop_at);
  // Whether the last text written left its line open.
  bool line_open() const { return line_open_; }

 private:
  ConsoleStream stream_;
  bool line_open_ = false;
};

class TerminalPlatform final : public Platform {
 public:
  // `note`: where its ending signals are noted, the process's in a run.
  TerminalPlatform(std::unique_ptr<Graphics> graphics, const SignalNote& note);

  void console_write_line(std::string_view text) override;
  void console_write_prompt(std::string_view text) override;
  std::optional<TypedLine> console_read_line() override;
  void console_run_command(std::string_view line) override;
  void console_note(std::string_view text) override;
  bool protocol_open(const std::filesystem::path& path) override { return protocol_.open(path); }
  bool protocol_is_open() const override { return protocol_.is_open(); }
  std::optional<std::string> protocol_append(std::string_view record) override { return protocol_.append(record); }
  ProtocolEnd protocol_close() override { return protocol_.close(); }
  std::filesystem::path data_folder() const override;
  LocalDate clock_local_date() override;
  LocalTime clock_local_time() override;
  double clock_process_seconds() override;
  Graphics& graphics() override { return *graphics_; }

 private:
  void write_to(ConsoleOutput& out, std::string_view text);
  std::unique_ptr<Graphics> graphics_;
  std::filesystem::path data_folder_;
  ConsoleInput in_;
  ConsoleOutput out_, err_;
  ProtocolFile protocol_;
  // Until when the end of a run that an ending signal cut writes.
  std::optional<Clock::time_point> end_by_;
};

// The data folder from the environment: ORVA_HOME, else $HOME/ORVA.
std::filesystem::path data_folder_from_environment();

}  // namespace orva
