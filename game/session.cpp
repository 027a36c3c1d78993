// session.cpp -- the tools around one run: replayed keys and clock, recording, trace, pictures.
#include "game/session.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "game/game.h"
#include "game/recording.h"
#include "game/trace.h"
#include "platform/crt.h"
#include "platform/display.h"
#include "platform/exit.h"
#include "platform/graph.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"

namespace session {

namespace {

struct Output {
  std::FILE* file = nullptr;
  bool owned = false;
  std::string what;  // "trace" or "recording", for messages
  std::string path;
};

struct Context {
  const cli::Options* options = nullptr;
  HeadlessHost* headless = nullptr;
  Output trace;
  Output record;
  std::ifstream replayFile;
  std::unique_ptr<rec::Reader> replay;
  std::set<uint64_t> shots;
  bool shotZeroTaken = false;

  bool inKeyboardStep = false;
  std::vector<uint8_t> frameKeys;  // what ReadKey returned in this frame's keyboard step
  std::vector<uint8_t> titleKeys;  // ... before play
  std::vector<uint8_t> laterKeys;  // ... after play
  unsigned tone = 0;
  std::optional<crt::TimeOfDay> frameTime;  // what Randomize read, and in which frame
  uint64_t frameTimeFrame = 0;
  bool frameZeroWritten = false;
};

[[noreturn]] void OutputFailed(const Output& out) {
  std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", out.what.c_str(),
               out.path.c_str(), std::strerror(errno));
  throw ProgramExit{exitcode::kOutputFailed};
}

// Each line goes out whole and at once, so that another program can follow in lock step.
void WriteLine(const Output& out, const std::string& line) {
  if (std::fputs(line.c_str(), out.file) < 0 || std::fputc('\n', out.file) == EOF ||
      std::fflush(out.file) != 0) {
    OutputFailed(out);
  }
}

bool Open(Output& out, const std::string& path, std::string what) {
  out.what = std::move(what);
  out.path = path == "-" ? "standard output" : path;
  if (path == "-") {
    out.file = stdout;
    return true;
  }
  out.file = std::fopen(path.c_str(), "w");
  out.owned = out.file != nullptr;
  if (out.file == nullptr) {
    std::fprintf(stderr, "koralimbus: cannot write the %s to %s: %s\n", out.what.c_str(),
                 path.c_str(), std::strerror(errno));
  }
  return out.file != nullptr;
}

void Close(Output& out) {
  if (out.owned) std::fclose(out.file);
  out = Output{};
}

std::string ShotPath(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

void SaveShot(const Context& c, uint64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(frame));
  std::string error;
  if (!display::SavePng(ShotPath(c.options->shotDir, name), error)) {
    std::fprintf(stderr, "koralimbus: cannot save the picture %s: %s\n", name, error.c_str());
    throw ProgramExit{exitcode::kOutputFailed};
  }
}

// Picture 0 is the graphics title as it waits for its key.
void MaybeShotZero(Context& c) {
  if (c.shotZeroTaken || game::FramesPlayed() != 0 || !gfx::Active() || c.shots.count(0) == 0) return;
  c.shotZeroTaken = true;
  SaveShot(c, 0);
}

// A replay without clock readings reads a clock of its own: 12:00:00.00 plus a hundredth of a
// second per frame, the same in a window and headless, at any speed.
crt::TimeOfDay VirtualTime(uint64_t frame) {
  const uint64_t h = (12ull * 360000 + frame) % (24ull * 360000);
  return crt::TimeOfDay{static_cast<uint8_t>(h / 360000), static_cast<uint8_t>(h / 6000 % 60),
                        static_cast<uint8_t>(h / 100 % 60), static_cast<uint8_t>(h % 100)};
}

crt::TimeOfDay ReadTime(void* context) {
  auto& c = *static_cast<Context*>(context);
  const uint64_t frame = game::FramesPlayed();
  crt::TimeOfDay t{};
  if (c.replay) {
    const auto recorded = c.replay->TimeFor(frame);
    t = recorded ? *recorded : VirtualTime(frame);
  } else {
    t = CurrentHost().TimeOfDayNow();
  }
  c.frameTime = t;
  c.frameTimeFrame = frame;
  return t;
}

void ObserveKey(void* context, uint8_t ch) {
  auto& c = *static_cast<Context*>(context);
  if (c.inKeyboardStep) {
    c.frameKeys.push_back(ch);
  } else if (game::FramesPlayed() == 0) {
    c.titleKeys.push_back(ch);
    MaybeShotZero(c);
  } else {
    c.laterKeys.push_back(ch);
  }
}

// The text title reads its line without showing the keys to the observer; that it was left
// means an Enter was read there, so the recording gives one first.
void WriteFrameZero(Context& c, std::vector<uint8_t>* firstFrameKeys, bool ctrlBreak) {
  std::vector<uint8_t> chars;
  if (game::FramesPlayed() > 0 || !c.titleKeys.empty()) chars.push_back(13);
  chars.insert(chars.end(), c.titleKeys.begin(), c.titleKeys.end());
  // An extended key that left the graphics title has its scan code read by the first frame:
  // it is written whole on the title's line, and the bytes queued stay the same.
  if (!chars.empty() && chars.back() == 0 && firstFrameKeys != nullptr && !firstFrameKeys->empty()) {
    chars.push_back(firstFrameKeys->front());
    firstFrameKeys->erase(firstFrameKeys->begin());
  }
  WriteLine(c.record, rec::FormatLine(0, std::nullopt, chars, ctrlBreak));
  c.frameZeroWritten = true;
}

std::optional<crt::TimeOfDay> TimeOf(const Context& c, uint64_t frame) {
  if (c.frameTime && c.frameTimeFrame == frame) return c.frameTime;
  return std::nullopt;
}

void OnFrameStart(void* context, uint64_t frame) {
  auto& c = *static_cast<Context*>(context);
  const auto& limit = c.options->frameLimit;
  if (limit && frame > *limit) {
    std::fprintf(stderr, "koralimbus: stopped after %llu frames of play (--frames)\n",
                 static_cast<unsigned long long>(*limit));
    throw ProgramExit{exitcode::kFrameLimit};
  }
}

void OnBeforeSilence(void* context, uint64_t) {
  static_cast<Context*>(context)->tone = crt::CurrentTone();
}

void OnBeforeKeyboard(void* context, uint64_t frame) {
  auto& c = *static_cast<Context*>(context);
  c.inKeyboardStep = true;
  c.frameKeys.clear();
  if (c.replay) c.replay->DeliverThrough(frame);
}

void OnAfterKeyboard(void* context, uint64_t frame) {
  auto& c = *static_cast<Context*>(context);
  c.inKeyboardStep = false;
  if (c.trace.file != nullptr) WriteLine(c.trace, trace::FrameLine(frame, c.frameKeys, c.tone));
  if (c.record.file != nullptr) {
    std::vector<uint8_t> keys = c.frameKeys;
    if (!c.frameZeroWritten) WriteFrameZero(c, &keys, false);
    WriteLine(c.record, rec::FormatLine(frame, TimeOf(c, frame), keys));
  }
  if (c.shots.count(frame) != 0) SaveShot(c, frame);
}

bool SupplyKeys(Context& c) {
  MaybeShotZero(c);
  // The title screens take only the keys of frame 0; the keys of later lines are for play.
  if (!c.replay || game::FramesPlayed() == 0) return false;
  return c.replay->DeliverNextKeys();
}

// What the run leaves unsaid at its end: the title's line if play never began, the Enter that
// left the loss screen, a Ctrl-Break.
void FinishRecording(Context& c, int code) {
  const uint64_t played = game::FramesPlayed();
  const bool ctrlBreak = code == exitcode::kBreak;
  if (!c.frameZeroWritten) WriteFrameZero(c, nullptr, ctrlBreak && played == 0);
  if (played == 0) return;
  if (c.inKeyboardStep) {
    // Ended inside the keyboard step: its line was not written yet.
    WriteLine(c.record, rec::FormatLine(played, TimeOf(c, played), c.frameKeys, ctrlBreak));
    return;
  }
  std::vector<uint8_t> later = c.laterKeys;
  const bool lossScreenLeft = code == exitcode::kQuit && !gfx::Active() &&
                              static_cast<uint8_t>(game::key) != 27;
  if (lossScreenLeft) later.push_back(13);
  if (!later.empty() || ctrlBreak) {
    WriteLine(c.record, rec::FormatLine(played + 1, std::nullopt, later, ctrlBreak));
  }
}

bool PrepareShotDir(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const std::string probe = ShotPath(dir, ".koralimbus-write-test");
  std::FILE* f = std::fopen(probe.c_str(), "w");
  if (f == nullptr) {
    std::fprintf(stderr, "koralimbus: cannot write pictures to %s: %s\n", dir.c_str(),
                 std::strerror(errno));
    return false;
  }
  std::fclose(f);
  std::remove(probe.c_str());
  return true;
}

// Opening an output for writing empties it: it must not be the file the replay reads.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || a == "-" || b == "-") return false;
  std::error_code ec;
  return a == b || std::filesystem::equivalent(a, b, ec);
}

}  // namespace

int Run(const cli::Options& options, HeadlessHost* headless) {
  Context c;
  c.options = &options;
  c.headless = headless;
  c.shots.insert(options.shots.begin(), options.shots.end());

  for (const std::string* out : {&options.tracePath, &options.recordPath}) {
    if (SameFile(*out, options.replayPath)) {
      std::fprintf(stderr, "koralimbus: %s is the recording to replay; write to another file\n",
                   out->c_str());
      return exitcode::kUsage;
    }
  }
  if (options.tracePath == "-" && options.recordPath == "-") {
    std::fprintf(stderr, "koralimbus: the trace and the recording cannot both go to standard output\n");
    return exitcode::kUsage;
  }
  if (!options.tracePath.empty() && !Open(c.trace, options.tracePath, "trace")) {
    return exitcode::kOutputFailed;
  }
  if (!options.recordPath.empty() && !Open(c.record, options.recordPath, "recording")) {
    Close(c.trace);
    return exitcode::kOutputFailed;
  }
  if (c.record.file != nullptr) {
    try {
      WriteLine(c.record, "# koralimbus recording: FRAME [time=HH:MM:SS.hh] [KEY ...]");
    } catch (const ProgramExit& e) {
      Close(c.trace);
      Close(c.record);
      return e.code;
    }
  }
  auto closeAll = [&c] {
    Close(c.trace);
    Close(c.record);
  };
  if (!c.shots.empty() && !PrepareShotDir(options.shotDir)) {
    closeAll();
    return exitcode::kOutputFailed;
  }
  std::istream* replayStream = nullptr;
  if (!options.replayPath.empty()) {
    if (options.replayPath == "-") {
      replayStream = &std::cin;
    } else {
      std::error_code folderCheck;
      if (std::filesystem::is_directory(options.replayPath, folderCheck)) {
        std::fprintf(stderr, "koralimbus: cannot read the recording %s: it is a folder\n",
                     options.replayPath.c_str());
        closeAll();
        return exitcode::kUsage;
      }
      c.replayFile.open(options.replayPath);
      if (!c.replayFile) {
        std::fprintf(stderr, "koralimbus: cannot read the recording %s: %s\n",
                     options.replayPath.c_str(), std::strerror(errno));
        closeAll();
        return exitcode::kUsage;
      }
      replayStream = &c.replayFile;
    }
    c.replay = std::make_unique<rec::Reader>(*replayStream, options.replayPath == "-" ? "stdin" : options.replayPath);
  }

  crt::SetDelayScale(options.frameDelayMs / 10.0);
  crt::SetKeyObserver(ObserveKey, &c);
  if (c.replay || c.record.file != nullptr) crt::SetTimeSource(ReadTime, &c);
  game::SetFrameHooks({OnFrameStart, OnBeforeSilence, OnBeforeKeyboard, OnAfterKeyboard, &c});
  if (headless != nullptr) {
    headless->SetKeySupplier([&c] { return SupplyKeys(c); });
    headless->SetReplayEndedMessage(
        c.replay ? "koralimbus: the replay has no key left for the program, which waits for one"
                 : "koralimbus: the program waits for a key; without a window give its keys with --replay FILE");
    if (options.echoConsole) headless->SetConsoleMirror(stdout);
  }

  int code = exitcode::kWon;
  try {
    if (c.replay) c.replay->DeliverThrough(0);  // keys already waiting when the program starts
    game::RunProgram();
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  try {
    if (c.record.file != nullptr) FinishRecording(c, code);
    // The frame one past the last one played: the screen as the program leaves it.
    if (c.shots.count(game::FramesPlayed() + 1) != 0 && game::FramesPlayed() > 0) {
      SaveShot(c, game::FramesPlayed() + 1);
    }
  } catch (const ProgramExit& e) {
    if (code == exitcode::kWon) code = e.code;
  }

  game::SetFrameHooks({});
  crt::SetKeyObserver(nullptr, nullptr);
  crt::SetTimeSource(nullptr, nullptr);
  if (headless != nullptr) {
    headless->SetKeySupplier({});
    headless->SetConsoleMirror(nullptr);
  }
  closeAll();
  return code;
}

void SaveNumberedShot(const std::string& dir) {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "shot-%04d.png", n);
    const std::string path = ShotPath(dir, name);
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) continue;
    std::string error;
    if (display::SavePng(path, error)) {
      std::printf("koralimbus: saved %s\n", path.c_str());
      std::fflush(stdout);
    } else {
      std::fprintf(stderr, "koralimbus: cannot save %s: %s\n", path.c_str(), error.c_str());
    }
    return;
  }
  std::fprintf(stderr, "koralimbus: %s is full of pictures already\n", dir.c_str());
}

}  // namespace session
