// sdl_controller_test.cpp -- game controllers: where the stick points, and a virtual controller
// (SDL's virtual joystick, no hardware) playing in a real window, whose trace must show the same
// keys as the keyboard gives for the same moves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "game/game.h"
#include "hosts/sdl/sdl_controller.h"
#include "hosts/sdl/sdl_host.h"
#include "program/run.h"
#include "support/fixture.h"
#include "support/temp_dir.h"
#include "support/xserver.h"

// As in the window test: the libraries behind a window keep memory that is not ours.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

namespace fs = std::filesystem;
using sdlhost::Direction;

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new kortest::TestDisplay);

TEST(Stick, PointsTheWayItIsPushedFurthestAndHoldsNearADiagonal) {
  struct Case {
    const char* what;
    int x, y;
    Direction last, want;
  };
  const Case cases[] = {
      {"at rest", 0, 0, Direction::kNone, Direction::kNone},
      {"inside the dead zone", 7999, -7999, Direction::kLeft, Direction::kNone},
      {"on the dead zone's edge", 8000, 0, Direction::kNone, Direction::kNone},
      {"just past it", 8001, 0, Direction::kNone, Direction::kRight},
      {"left", -32768, 0, Direction::kNone, Direction::kLeft},
      {"up (y grows down)", 0, -32768, Direction::kNone, Direction::kUp},
      {"down", 100, 32767, Direction::kNone, Direction::kDown},
      {"nearer up than left", -20000, -25000, Direction::kNone, Direction::kUp},
      {"the diagonal, fresh: across wins a tie", -20000, -20000, Direction::kNone, Direction::kLeft},
      {"the diagonal, going up: kept", -20000, -20000, Direction::kUp, Direction::kUp},
      {"past half the other: kept", -30000, -15001, Direction::kUp, Direction::kUp},
      {"under half the other: turned", -30000, -14999, Direction::kUp, Direction::kLeft},
      {"the kept axis back in the dead zone: turned", -30000, -7000, Direction::kUp, Direction::kLeft},
      {"turned round: the new way", 30000, 0, Direction::kLeft, Direction::kRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sdlhost::StickDirection(c.x, c.y, 8000, c.last), c.want);
  }
}

// What the virtual controller does from a frame of play on, until the next step.
struct Step {
  uint64_t frame;
  int x, y;                          // the left stick
  SDL_GameControllerButton button;   // held, or SDL_CONTROLLER_BUTTON_INVALID
};

// The moves: the stick and the d-pad, each new direction once, a direction held, let go and
// taken again, a push inside the dead zone, the fire button.
constexpr Step kSteps[] = {
    {5, -32767, 0, SDL_CONTROLLER_BUTTON_INVALID},   // left
    {8, -30000, 2000, SDL_CONTROLLER_BUTTON_INVALID},  // still left: nothing
    {10, 0, 0, SDL_CONTROLLER_BUTTON_INVALID},       // let go: nothing
    {12, -32767, 0, SDL_CONTROLLER_BUTTON_INVALID},  // left again
    {15, 0, 0, SDL_CONTROLLER_BUTTON_DPAD_UP},       // the d-pad: up
    {18, 0, 0, SDL_CONTROLLER_BUTTON_INVALID},
    {22, 0, 0, SDL_CONTROLLER_BUTTON_A},             // fire
    {24, 0, 0, SDL_CONTROLLER_BUTTON_INVALID},
    {30, 12000, 30000, SDL_CONTROLLER_BUTTON_INVALID},  // down, the stick's furthest way
    {36, 5000, -5000, SDL_CONTROLLER_BUTTON_INVALID},   // inside the dead zone: nothing
    {40, 0, 0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},       // right
    {44, 0, 0, SDL_CONTROLLER_BUTTON_INVALID},
};
// The same moves on the keyboard, as a recording gives them.
constexpr const char* kKeyboard = "0 enter space\n5 left\n12 left\n15 up\n22 space\n30 down\n40 right\n";
constexpr uint64_t kFrames = 50;

// The virtual controller's state is set as SDL asks for it, when the window gathers its events:
// in the last slice of each frame's wait, so the frame's keyboard step sees what it gives.
struct Pad {
  SDL_Joystick* joystick = nullptr;
  static void SDLCALL Update(void* self) {
    SDL_Joystick* j = static_cast<Pad*>(self)->joystick;
    if (j == nullptr) return;
    const uint64_t frame = game::FramesPlayed();
    const Step* now = nullptr;
    for (const Step& s : kSteps) {
      if (s.frame <= frame) now = &s;
    }
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(now ? now->x : 0));
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(now ? now->y : 0));
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
      SDL_JoystickSetVirtualButton(j, b, now != nullptr && now->button == b ? SDL_PRESSED : SDL_RELEASED);
    }
  }
};

class Controller : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kortest::TestDisplay::Available()) GTEST_SKIP() << kortest::TestDisplay::WhyNot();
    kortest::ResetWorld();
  }
  void TearDown() override {
    SetHost(&kortest::Headless());
    kortest::ResetWorld();
  }

  // A small silent window whose Start button gives Enter, installed as the host.
  std::unique_ptr<Host> OpenWindow() {
    SdlOptions options;
    options.window.width = 320;
    options.window.height = 240;
    options.window.mute = true;
    options.buttons = {{"start", {13, 0}}};
    std::string error;
    std::unique_ptr<Host> host = CreateSdlHost(options, error);
    EXPECT_NE(host, nullptr) << error;
    if (host != nullptr) SetHost(host.get());
    return host;
  }

  // A virtual game controller plugged in: its device index, or -1 with the reason failed.
  static int PlugPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    return index;
  }

  kortest::TempDir temp_{"controller"};
  fs::path dir_ = temp_.Root();
};

TEST_F(Controller, AVirtualControllerPlaysAsTheKeyboardDoes) {
  std::ofstream(dir_ / "titles.rec") << "0 enter space\n";
  std::ofstream(dir_ / "keys.rec") << kKeyboard;

  // The keyboard's game, headless.
  program::Options keyboardRun;
  keyboardRun.headless = true;
  keyboardRun.replayPath = (dir_ / "keys.rec").string();
  keyboardRun.tracePath = (dir_ / "keyboard.jsonl").string();
  keyboardRun.frameLimit = kFrames;
  testing::internal::CaptureStderr();
  EXPECT_EQ(program::Run(keyboardRun), exitcode::kFrameLimit);
  testing::internal::GetCapturedStderr();

  // The controller's, in a window; the recording gets it through the titles and keeps the clock
  // the same (a recording without times reads a clock of its own).
  kortest::ResetWorld();
  SdlOptions options;
  options.window.width = 640;
  options.window.height = 480;
  options.window.mute = true;
  options.buttons = {{"a", {' ', 0}}, {"start", {13, 0}}, {"back", {27, 0}}};
  std::string error;
  std::unique_ptr<Host> host = CreateSdlHost(options, error);
  ASSERT_NE(host, nullptr) << error;
  SetHost(host.get());
  Pad pad;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "test pad";
  desc.userdata = &pad;
  desc.Update = &Pad::Update;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  pad.joystick = SDL_JoystickOpen(index);  // the values of a virtual joystick are set through it
  ASSERT_NE(pad.joystick, nullptr) << SDL_GetError();
  ASSERT_TRUE(SDL_IsGameController(index));

  program::Options windowRun;
  windowRun.replayPath = (dir_ / "titles.rec").string();
  windowRun.tracePath = (dir_ / "controller.jsonl").string();
  windowRun.frameLimit = kFrames;
  windowRun.frameDelayMs = 2;
  testing::internal::CaptureStderr();
  const int code = program::Run(windowRun);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, exitcode::kFrameLimit);
  SDL_JoystickClose(pad.joystick);
  pad.joystick = nullptr;
  SDL_JoystickDetachVirtual(index);
  SetHost(&kortest::Headless());
  host.reset();

  // Line by line, the first that differs named.
  std::istringstream keyboard(kortest::ReadFile(dir_ / "keyboard.jsonl")), controller(kortest::ReadFile(dir_ / "controller.jsonl"));
  std::string want, got;
  int lines = 0;
  while (std::getline(keyboard, want)) {
    ++lines;
    ASSERT_TRUE(std::getline(controller, got)) << "the controller's game ends at line " << lines;
    ASSERT_EQ(got, want) << "line " << lines;
  }
  EXPECT_EQ(lines, static_cast<int>(kFrames));
  EXPECT_FALSE(std::getline(controller, got)) << "the controller's game goes on";
}

// Unplugged and plugged in again in the middle of a game: it plays on.
TEST_F(Controller, PluggedInWhileTheGameRuns) {
  std::unique_ptr<Host> host = OpenWindow();
  ASSERT_NE(host, nullptr);
  for (int plug = 0; plug < 2; ++plug) {
    SCOPED_TRACE(plug == 0 ? "first plugged in" : "plugged in again");
    const int index = PlugPad();
    ASSERT_GE(index, 0);
    SDL_Joystick* j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr);
    host->Poll();  // the controller is seen
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
    host->Poll();
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    host->Poll();
    ASSERT_EQ(keyboard::Pending(), 3u);
    EXPECT_EQ(keyboard::TakeKey(), 13);
    EXPECT_EQ(keyboard::TakeKey(), 0);
    EXPECT_EQ(keyboard::TakeKey(), keyboard::scan::kDown);
    SDL_JoystickClose(j);
    SDL_JoystickDetachVirtual(index);
    host->Poll();  // and gone
  }
}

// Pads plugged in and out between two looks at the events: SDL's "added" events name a device by
// its place in the list of the moment, which the pads unplugged after it change. Every pad plugged
// in steers all the same.
TEST_F(Controller, EveryPadPluggedInBeforeOneLookSteers) {
  std::unique_ptr<Host> host = OpenWindow();
  ASSERT_NE(host, nullptr);
  struct Plugged {
    SDL_JoystickID id;
    SDL_Joystick* joystick;
  };
  std::vector<Plugged> pads;
  const auto plug = [&pads] {
    const int index = PlugPad();
    ASSERT_GE(index, 0);
    SDL_Joystick* j = SDL_JoystickOpen(index);
    ASSERT_NE(j, nullptr) << SDL_GetError();
    pads.push_back({SDL_JoystickInstanceID(j), j});
  };
  const auto unplug = [&pads](size_t which) {
    SDL_JoystickClose(pads[which].joystick);
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == pads[which].id) SDL_JoystickDetachVirtual(index);
    }
    pads.erase(pads.begin() + static_cast<std::ptrdiff_t>(which));
  };
  // Each pad's start button in turn, and then its stick down: what the game got.
  const auto press = [&] {
    std::vector<int> got;
    for (const Plugged& pad : pads) {
      SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_START, SDL_PRESSED);
      host->Poll();
      SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_START, SDL_RELEASED);
      SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, 32767);
      host->Poll();
      SDL_JoystickSetVirtualAxis(pad.joystick, SDL_CONTROLLER_AXIS_LEFTY, 0);
      host->Poll();
      while (keyboard::Pending() > 0) got.push_back(keyboard::TakeKey());
    }
    return got;
  };
  const auto want = [&pads] {
    std::vector<int> keys;
    for (size_t i = 0; i < pads.size(); ++i) keys.insert(keys.end(), {13, 0, keyboard::scan::kDown});
    return keys;
  };

  struct Replug {
    const char* what;
    const char* moves;  // before the next look: u the oldest pad unplugged, p a new one plugged in
  };
  const Replug steps[] = {
      {"two plugged in", "pp"},
      {"both re-plugged, one after the other", "upup"},
      {"both unplugged, then two plugged in", "uupp"},
      {"two plugged in, then the two before unplugged", "ppuu"},
      {"one plugged in, the oldest unplugged, and again", "pupu"},
      {"all unplugged, one plugged in", "uup"},
  };
  for (const Replug& step : steps) {
    SCOPED_TRACE(step.what);
    for (const char* m = step.moves; *m != '\0'; ++m) {
      if (*m == 'u') unplug(0);
      if (*m == 'p') plug();
    }
    host->Poll();
    EXPECT_EQ(press(), want());
  }
  while (!pads.empty()) unplug(0);
  host->Poll();
  SetHost(&kortest::Headless());
  host.reset();
}

}  // namespace
