// Runs a whole session of the system in memory.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "model/dive_state.hpp"
#include "platform/gfx.hpp"

namespace orva::testing {

// A temporary data folder, removed at the end of the test.
class TempHome {
 public:
  // With the PROT folder unless told otherwise.
  explicit TempHome(bool with_prot = true);
  ~TempHome();
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path prot(const std::string& name) const { return path_ / "PROT" / name; }
  // The text of a file below the data folder ("" when missing).
  std::string read(const std::string& relative) const;
  void write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

struct SessionResult {
  std::string output;               // what the console shows
  std::vector<std::string> notes;   // standard-error notes
  int exit_code = -1;
  size_t unread = 0;                // input lines left over
  DiveState state;                  // the state at the end
};

// The input is the typed lines, one per line of the text.
SessionResult run_session(const std::string& input, const std::filesystem::path& home,
                          Graphics* graphics = nullptr);

std::vector<std::string> split_lines(const std::string& text);

// Types the lines of a session (without its program end), then F, STATE, W,
// Q; where W wrote the file, reads it back with F, STATE, R in a new start.
// "" when the dive came back, or when W said why it could not be saved: a
// value too wide for its columns, or an ascent rate below 0.005 m/min (AR
// takes 0.0001) or an oxygen fraction below 0.0005, which the columns hold
// as 0 and R refuses. Otherwise what went wrong, with the end of the screen.
std::string save_and_read_back(const std::string& typed, const TempHome& home);

// Where the text shows a value that is not a figure (Infinity, Inf, NaN), the
// line; "" when there is none.
std::string first_non_figure(const std::string& text);

// Replaces the calling child process with the built program, with the data
// folder `home`, its standard descriptors as the child set them and the
// signals as a shell leaves them for the programs it starts; returns only
// when it could not.
int exec_program(const TempHome& home);

// The names of the entries of a folder, sorted; none when it is missing.
std::vector<std::string> names_in(const std::filesystem::path& folder);

// A readable line-by-line difference ("" when equal).
std::string line_diff(const std::string& expected, const std::string& actual);

}  // namespace orva::testing
