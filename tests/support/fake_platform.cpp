/*
 * Implements the test platform's console in memory. Typed lines come from the front of a queue.
 * Console text is added to one output string, and notes go to a list. Commands run through popen,
 * and what they print is added to the same output. Once an ending signal is noted, input reading
 * stops even while lines remain.
 */
#include "support/fake_platform.hpp"

#include <array>
#include <cstdio>

#include "platform/format.hpp"

namespace orva::testing {

FakePlatform::FakePlatform(std::vector<std::string> input, std::filesystem::path data_folder)
    : Platform(note_), input_(input.begin(), input.end()), data_folder_(std::move(data_folder)), protocol_(note_) {}

void FakePlatform::console_write_line(std::string_view text) {
  output_ += text;
  output_ += '\n';
}

void FakePlatform::console_write_prompt(std::string_view text) { output_ += text; }

std::optional<TypedLine> FakePlatform::console_read_line() {
  if (input_.empty() || ending_signal() != 0) return std::nullopt;
  TypedLine line{input_.front()};
  input_.pop_front();
  // Cut as the terminal's console cuts: never inside a character.
  line.cut = line.text.size() > CONSOLE_LINE_LENGTH;
  line.text = first_bytes(line.text, CONSOLE_LINE_LENGTH);
  return line;
}

void FakePlatform::console_run_command(std::string_view line) {
  std::string command(line);
  commands_.push_back(command);
  // Only the command's standard output is captured. If popen fails, the command is still recorded
  // in commands_ but adds nothing to the output.
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 256> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) output_.append(buf.data(), n);
    pclose(pipe);
  }
}

void FakePlatform::console_note(std::string_view text) { notes_.emplace_back(text); }

}  // namespace orva::testing
