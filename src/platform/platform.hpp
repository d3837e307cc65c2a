// What the system needs from the machine it runs on: the console, the data
// folder, the clock and the graphics surface. The real terminal and a fake for
// tests both implement it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/gfx.hpp"

namespace orva {

// Where the platform's ending signal is noted (process.hpp).
class SignalNote;

struct LocalDate {
  int year = 0, month = 0, day = 0;
};

struct LocalTime {
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The console keeps this many bytes of a typed line.
constexpr std::size_t CONSOLE_LINE_LENGTH = 128;

// A typed line as the console keeps it: its first CONSOLE_LINE_LENGTH bytes,
// a UTF-8 character that the width cuts made blanks; cut tells that more
// were typed and dropped.
struct TypedLine {
  std::string text;
  bool cut = false;
};

// What the end of a run's protocol tells.
struct ProtocolEnd {
  std::optional<std::string> fault;      // the reason the file refused the last records
  std::size_t appended_without_lock = 0;  // records another process's lock kept waiting to the end
};

class Platform {
 public:
  // The platform asks `note`, which outlives it, for its ending signal.
  explicit Platform(const SignalNote& note) : note_(note) {}
  virtual ~Platform() = default;

  // Write one output line and end it.
  virtual void console_write_line(std::string_view text) = 0;
  // Write text without ending the line; the typed answer follows it.
  virtual void console_write_prompt(std::string_view text) = 0;
  // One typed line, or nothing at the end of input.
  virtual std::optional<TypedLine> console_read_line() = 0;
  // Run one line through the operating system's command interpreter.
  virtual void console_run_command(std::string_view line) = 0;
  // A note for the user outside the dialogue (standard error).
  virtual void console_note(std::string_view text) = 0;
  // The ending signal (an interrupt, a hangup, a termination) that came,
  // 0 while none did. The dialogue then ends as at the end of the input. The
  // one question: the dialogue, a long computation and every wait of the
  // platform look at the same note.
  int ending_signal() const;
  const SignalNote& signal_note() const { return note_; }
  // From the start of the run's end on, the dialogue writes the end's lines
  // and no longer stops at an ending signal.
  void console_begin_end() { ending_ = true; }
  bool console_stops() const { return !ending_ && ending_signal() != 0; }

  // The protocol file: opened for appending, a missing file created; false
  // when it cannot be opened.
  virtual bool protocol_open(const std::filesystem::path& path) = 0;
  virtual bool protocol_is_open() const = 0;
  // Appends the record as one line; the reason when the file refused it.
  virtual std::optional<std::string> protocol_append(std::string_view record) = 0;
  // The end of the run's protocol: the records that waited for the lock are
  // appended, and the file is closed.
  virtual ProtocolEnd protocol_close() = 0;

  // The data folder (C:\ORVA\ of the system); its PROT folder holds the files.
  virtual std::filesystem::path data_folder() const = 0;

  virtual LocalDate clock_local_date() = 0;
  virtual LocalTime clock_local_time() = 0;
  virtual double clock_process_seconds() = 0;

  virtual Graphics& graphics() = 0;

 private:
  const SignalNote& note_;
  bool ending_ = false;
};

}  // namespace orva
