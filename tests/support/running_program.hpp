// The built program started as a child of the test, as a shell starts it,
// and watched as it runs: what it shows on its screen, what notes it
// writes, and how it ends.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>

#include <functional>
#include <string>

#include "support/child_process.hpp"
#include "support/session.hpp"

namespace orva::testing {

// How a run of the program ended, and what it showed and noted.
struct ProgramRun {
  bool ended = false;  // within the time allowed
  int status = -1;     // the wait status
  std::string output, notes;
  bool exited_with(int code) const { return ended && WIFEXITED(status) && WEXITSTATUS(status) == code; }
  bool ended_by(int s) const { return ended && WIFSIGNALED(status) && WTERMSIG(status) == s; }
};

// The program running on typed lines that stay open until the test ends
// them: it waits at its question for more until the test types them, ends
// the input or sends it a signal. Its screen text and notes are read as the
// test waits for them. It runs in a process group of its own, as a shell
// starts a job: the group is what a terminal's interrupt goes to.
class RunningProgram {
 public:
  // Where its screen text goes.
  enum class Screen {
    Read,     // a pipe the test reads
    Small,    // a pipe of one page (4 KiB) the test reads
    Unread,   // a pipe nobody reads, which fills
    Gone,     // a pipe whose reader has gone away
    Nowhere,  // started without standard output: /dev/null
  };
  // `prepare`, where given, runs in the child once its standard descriptors
  // are set, before it becomes the program: the harsher process environment
  // a test starts it in. It returns whether it could make it.
  explicit RunningProgram(const TempHome& home, Screen screen = Screen::Read,
                          const std::function<bool()>& prepare = {});

  bool started() const { return program_.started(); }
  // Types the lines where the typed lines not yet read leave room for them.
  // A program that has ended makes the write fail, not the test.
  void type(const std::string& lines);
  // Whether the screen text, or the notes, hold the text `count` times
  // within `seconds`. They are read a page at a time, and no further once
  // the text is there.
  bool screen_has(const std::string& text, int seconds, int count = 1);
  bool notes_have(const std::string& text, int seconds, int count = 1);
  // Whether the screen text comes to end with the text, there `count` times,
  // within `seconds`: the program waits at that question.
  bool waits_after(const std::string& text, int seconds, int count);
  // The screen text read so far.
  const std::string& output() const { return output_; }
  // Reads what has come of the screen text and the notes, without waiting.
  void read_what_came();

  // An ending signal to the program; an interrupt to its process group, as
  // Ctrl-C on its terminal sends it.
  void signal(int s) const;
  void interrupt_the_group() const;

  // Stops reading the screen, as a reader that stops reading does, and fills
  // the pipe with '#' until it takes no more: the program's next text finds
  // it full. What the program wrote before is read first. The pipe is
  // written through the program's own standard output, opened for the
  // moment: a writing end the test kept would be inherited by every child it
  // starts, and the screen's end would not come before theirs.
  bool fill_screen();
  // Reads nothing of the screen, as a reader slower than the program, until
  // the program has filled the pipe but for a page, for at most `seconds`;
  // then a moment more, so that the program finds it full.
  void let_the_screen_fill(int seconds);

  // Ends the input, reads what is left and waits for the end, for at most
  // `seconds` each; with `read_after_the_end`, the screen is read only once
  // the program has ended.
  ProgramRun end(int seconds, bool read_after_the_end = false);

 private:
  // The read end of the screen's pipe where the test reads it, or -1.
  int screen() const;
  // Reads until `seen` holds, for at most `seconds`: whether it came to hold.
  bool reads_until(const std::function<bool()>& seen, int seconds);
  // Reads what has come through either pipe, waiting at most `milliseconds`
  // for it: whether anything came.
  bool read_some(int milliseconds);

  Screen screen_;
  std::string output_, notes_;
  Pipe out_, err_, typing_;
  Child program_;
};

}  // namespace orva::testing
