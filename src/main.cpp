// ORVA: the interactive decompression calculator on a terminal.
#include <memory>

#include "model/dive_state.hpp"
#include "platform/cairo_canvas.hpp"
#include "platform/process.hpp"
#include "platform/terminal_platform.hpp"
#include "shell/command_shell.hpp"

int main() {
  // Before any file is opened: none may take the place of a standard descriptor.
  orva::process_setup();
  int status;
  {
    orva::TerminalPlatform platform(std::make_unique<orva::CairoCanvas>(orva::data_folder_from_environment() / "PLOTS"),
                                    orva::process_note());
    orva::DiveState state;
    status = orva::command_shell(state, platform);
  }
  // A run that an ending signal ended ends by it, once its end is done.
  if (const int signal = orva::process_note().signal()) orva::end_by_signal(signal);
  return status;
}
