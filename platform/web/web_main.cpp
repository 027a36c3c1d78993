// web_main.cpp -- the page's program: the web host, the whole game, and the end reported to the page.
#include <emscripten.h>

#include <exception>
#include <string>

#include "game/game.h"
#include "platform/crt.h"
#include "platform/exit.h"
#include "platform/web/web_host.h"

EM_JS(void, WebProgramEnded, (int code, const char* message), {
  if (Module.koralimbusEnded) Module.koralimbusEnded(code, UTF8ToString(message));
});

// Keys from the page's events, already turned into the codes the desktop host gives.
extern "C" {
EMSCRIPTEN_KEEPALIVE void koralimbus_key(int ch, int scan) {
  if (ch != 0) {
    crt::PushChar(static_cast<uint8_t>(ch));
  } else {
    crt::PushExtended(static_cast<uint8_t>(scan));
  }
}
EMSCRIPTEN_KEEPALIVE void koralimbus_break() { crt::SignalBreak(); }
}

int main() {
  static WebHost host;
  SetHost(&host);
  int code = exitcode::kQuit;
  std::string message;
  try {
    game::RunProgram();
  } catch (const ProgramExit& e) {
    code = e.code;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unexpected error";
  }
  NoSound();
  host.Present();  // the last screen stays on the canvas
  WebProgramEnded(code, message.c_str());
  return code;
}
