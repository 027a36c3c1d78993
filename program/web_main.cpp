// web_main.cpp -- the page's program: the web host, the whole game, and the end reported to the page.
#include <emscripten.h>

#include <exception>
#include <string>

#include "boundary/exit.h"
#include "boundary/screen.h"
#include "game/state.h"
#include "hosts/web/web_host.h"
#include "program/run.h"
#include "services/crt.h"

// The page's end note: the exit code, what stopped the program if it failed, and how far the
// player got (level 0: the run ended before the first level).
EM_JS(void, WebProgramEnded, (int code, const char* message, int score, int level), {
  if (Module.koralimbusEnded) Module.koralimbusEnded(code, UTF8ToString(message), score, level);
});

int main() {
  static WebHost host;
  SetHost(&host);
  int code = exitcode::kQuit;
  std::string message;
  try {
    code = program::Run(program::Options{});
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unexpected error";
  }
  NoSound();
  // The last screen stays on the canvas.
  host.Present(crt::ScreenNow(host.Micros() / 1000));
  host.Show();
  WebProgramEnded(code, message.c_str(), game::score, game::currentLevel.levelNumber);
  return code;
}
