/*
 * Helpers behind the tests. They create a temporary data folder with a random name, and run
 * in-memory sessions of command_shell on a FakePlatform fed the split input lines. They also do a
 * save-and-reload round trip as two sessions on one folder, scan text for non-figures, and list
 * line differences. Finally, they exec the built program in a forked child with a rebuilt
 * environment.
 */
#include "support/session.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "shell/command_shell.hpp"
#include "support/fake_platform.hpp"

extern char** environ;

namespace orva::testing {

TempHome::TempHome(bool with_prot) {
  std::random_device rd;
  // Two random numbers joined make it unlikely that tests running at the same time share a folder.
  path_ = std::filesystem::temp_directory_path() / ("orva-test-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(path_);
  if (with_prot) std::filesystem::create_directories(path_ / "PROT");
}

TempHome::~TempHome() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::string TempHome::read(const std::string& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void TempHome::write(const std::string& relative, const std::string& text) const {
  std::filesystem::create_directories((path_ / relative).parent_path());
  std::ofstream out(path_ / relative, std::ios::binary);
  out << text;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

SessionResult run_session(const std::string& input, const std::filesystem::path& home, Graphics* graphics) {
  FakePlatform p(split_lines(input), home);
  if (graphics) p.set_graphics(graphics);
  SessionResult r;
  r.exit_code = command_shell(r.state, p);
  r.output = p.output();
  r.notes = p.notes();
  r.unread = p.unread();
  return r;
}

std::string save_and_read_back(const std::string& typed, const TempHome& home) {
  auto screen_end = [](const std::string& output) {
    return output.substr(output.size() - std::min<size_t>(output.size(), 400));
  };
  SessionResult saved = run_session(typed + "F\nSTATE\nW\nQ\n", home.path());
  // When no STATE file exists, the result is "" only if W gave one of its two refusals. Otherwise
  // the end of the screen explains the failure.
  if (!std::filesystem::exists(home.prot("STATE   .TXT"))) {
    const bool too_wide = saved.output.find("zu breit - nichts gespeichert!") != std::string::npos;
    const bool below_the_columns = (saved.state.ASCRATE < 0.005 || saved.state.FO2 < 0.0005) &&
                                   saved.output.find("unzulaessig - nichts gespeichert!") != std::string::npos;
    return too_wide || below_the_columns ? "" : "not saved:\n" + screen_end(saved.output);
  }
  // A second session on the same folder reads the file back with R. The text "nichts geladen" on
  // its screen marks a failed read.
  SessionResult read = run_session("next\nF\nSTATE\nR\nQ\n", home.path());
  return read.output.find("nichts geladen") == std::string::npos ? "" : "not read back:\n" + screen_end(read.output);
}

std::string first_non_figure(const std::string& text) {
  // "Inf" counts where it ends a field, before a blank or at the line end:
  // the help text's "Info" is no figure.
  auto ends_with_inf = [](const std::string& line) {
    return line.size() >= 3 && line.compare(line.size() - 3, 3, "Inf") == 0;
  };
  for (const std::string& line : split_lines(text)) {
    // "x = Inf" counts as a non-figure. "Info" does not, since it neither ends in Inf nor contains
    // "Inf ".
    if (ends_with_inf(line)) return line;
    for (const char* bad : {"Inf ", "Infinity", "NaN", "nan"})
      if (line.find(bad) != std::string::npos) return line;
  }
  return "";
}

std::string line_diff(const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  std::vector<std::string> e = split_lines(expected), a = split_lines(actual);
  std::ostringstream out;
  size_t n = std::max(e.size(), a.size());
  int shown = 0;
  // At most 12 differing lines are listed. A line present on one side only shows as "(no line)".
  for (size_t i = 0; i < n && shown < 12; ++i) {
    const std::string* el = i < e.size() ? &e[i] : nullptr;
    const std::string* al = i < a.size() ? &a[i] : nullptr;
    if (el && al && *el == *al) continue;
    out << "line " << (i + 1) << ":\n";
    out << "  expected: " << (el ? "[" + *el + "]" : "(no line)") << "\n";
    out << "  actual:   " << (al ? "[" + *al + "]" : "(no line)") << "\n";
    ++shown;
  }
  // split_lines drops a final line end, so "a\n" and "a" give equal lines and end up here.
  if (shown == 0) out << "the texts differ only in their last line end\n";
  return out.str();
}

int exec_program(const TempHome& home) {
  std::vector<std::string> environment = {"ORVA_HOME=" + home.path().string()};
  // ORVA_HOME is put first and any inherited one is dropped, so the program sees only this test's
  // folder.
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("ORVA_HOME=", 0) != 0) environment.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Closes descriptors 3 to 1023, so pipe ends the test holds are not inherited by the program.
  for (int fd = 3; fd < 1024; ++fd) ::close(fd);
  // An ignored signal stays ignored across execve and a blocked one stays blocked. So the
  // dispositions and mask the test process set are reset to defaults here.
  for (int s : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  char* argv[] = {const_cast<char*>("orva"), nullptr};
  ::execve(ORVA_PROGRAM, argv, envp.data());
  // Reached only when execve failed.
  return 127;
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  if (!std::filesystem::exists(folder)) return names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace orva::testing
