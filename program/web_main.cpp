// web_main.cpp -- the page's program: the web host, the whole game, and the end reported to the page.
#include <emscripten.h>

#include <exception>
#include <string>

#include "platform/crt.h"
#include "platform/exit.h"
#include "platform/screen.h"
#include "platform/web/web_host.h"
#include "program/run.h"

EM_JS(void, WebProgramEnded, (int code, const char* message), {
  if (Module.koralimbusEnded) Module.koralimbusEnded(code, UTF8ToString(message));
});

int main() {
  static WebHost host;
  SetHost(&host);
  int code = exitcode::kQuit;
  std::string message;
  try {
    code = program::Run(program::Options{}, nullptr);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "unexpected error";
  }
  NoSound();
  // The last screen stays on the canvas.
  host.Present(crt::ScreenNow(host.Micros() / 1000));
  host.Show();
  WebProgramEnded(code, message.c_str());
  return code;
}
