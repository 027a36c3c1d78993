// run.cpp -- one run: the replay's keys and clock, the trace and the recording, pictures, limits.
#include "program/run.h"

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
#include "platform/crt.h"
#include "platform/exit.h"
#include "platform/graph.h"
#include "platform/headless/headless_host.h"
#include "platform/host.h"
#include "platform/system.h"
#include "program/outputs.h"
#include "program/recorder.h"
#include "program/recording.h"
#include "program/trace.h"

namespace program {

namespace {

struct Context {
  const Options* options = nullptr;
  OutputFile trace;
  OutputFile record;
  Recorder recorder{record};
  std::ifstream replayFile;
  std::unique_ptr<rec::Reader> replay;
  std::set<uint64_t> shots;
  bool shotZeroTaken = false;

  bool inKeyboardStep = false;
  std::vector<uint8_t> frameKeys;  // what ReadKey returned in this frame's keyboard step
  unsigned tone = 0;               // what the frame's NoSound silenced
  std::optional<crt::TimeOfDay> frameTime;  // what Randomize read, and in which frame
  uint64_t frameTimeFrame = 0;
};

// Picture 0 is the graphics title as it waits for its key.
void MaybeShotZero(Context& c) {
  if (c.shotZeroTaken || game::FramesPlayed() != 0 || !gfx::Active() || c.shots.count(0) == 0) return;
  c.shotZeroTaken = true;
  SaveFramePicture(c.options->shotDir, 0);
}

// A replay without clock readings reads a clock of its own: 12:00:00.00 plus a hundredth of a
// second per frame, the same in a window and headless, at any speed.
crt::TimeOfDay VirtualTime(uint64_t frame) { return crt::TimeOfDayAt(12ull * 360000 + frame); }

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
    c.recorder.KeyBeforePlay(ch);
    MaybeShotZero(c);
  } else {
    c.recorder.KeyAfterPlay(ch);
  }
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

void OnBeforeSilence(void* context, uint64_t) { static_cast<Context*>(context)->tone = crt::CurrentTone(); }

void OnBeforeKeyboard(void* context, uint64_t frame) {
  auto& c = *static_cast<Context*>(context);
  c.inKeyboardStep = true;
  c.frameKeys.clear();
  if (c.replay) c.replay->DeliverThrough(frame);
}

void OnAfterKeyboard(void* context, uint64_t frame) {
  auto& c = *static_cast<Context*>(context);
  c.inKeyboardStep = false;
  if (c.trace.IsOpen()) c.trace.WriteLine(trace::FrameLine(frame, c.frameKeys, c.tone));
  if (c.record.IsOpen()) c.recorder.Frame(frame, TimeOf(c, frame), c.frameKeys);
  if (c.shots.count(frame) != 0) SaveFramePicture(c.options->shotDir, frame);
}

bool SupplyKeys(Context& c) {
  MaybeShotZero(c);
  // The title screens take only the keys of frame 0; the keys of later lines are for play.
  if (!c.replay || game::FramesPlayed() == 0) return false;
  return c.replay->DeliverNextKeys();
}

// Opens the files the options name; the exit code to end with at once when one cannot be.
std::optional<int> OpenFiles(Context& c, const Options& options) {
  for (const std::string* out : {&options.tracePath, &options.recordPath}) {
    if (SameFile(*out, options.replayPath)) {
      std::fprintf(stderr, "koralimbus: %s is the recording to replay; write to another file\n", out->c_str());
      return exitcode::kUsage;
    }
  }
  if (options.tracePath == "-" && options.recordPath == "-") {
    std::fprintf(stderr, "koralimbus: the trace and the recording cannot both go to standard output\n");
    return exitcode::kUsage;
  }
  if (!options.tracePath.empty() && !c.trace.Open(options.tracePath, "trace")) return exitcode::kOutputFailed;
  if (!options.recordPath.empty() && !c.record.Open(options.recordPath, "recording")) return exitcode::kOutputFailed;
  if (c.record.IsOpen()) {
    try {
      c.recorder.Start();
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }
  if (!c.shots.empty() && !PrepareShotDir(options.shotDir)) return exitcode::kOutputFailed;
  if (options.replayPath.empty()) return std::nullopt;
  std::istream* in = &std::cin;
  if (options.replayPath != "-") {
    std::error_code folderCheck;
    if (std::filesystem::is_directory(sys::PathOf(options.replayPath), folderCheck)) {
      std::fprintf(stderr, "koralimbus: cannot read the recording %s: it is a folder\n", options.replayPath.c_str());
      return exitcode::kUsage;
    }
    c.replayFile.open(sys::PathOf(options.replayPath), std::ios::binary);
    if (!c.replayFile) {
      std::fprintf(stderr, "koralimbus: cannot read the recording %s: %s\n", options.replayPath.c_str(),
                   std::strerror(errno));
      return exitcode::kUsage;
    }
    in = &c.replayFile;
  }
  c.replay = std::make_unique<rec::Reader>(*in, options.replayPath == "-" ? "stdin" : options.replayPath);
  return std::nullopt;
}

}  // namespace

int Run(const Options& options, HeadlessHost* headless) {
  Context c;
  c.options = &options;
  c.shots.insert(options.shots.begin(), options.shots.end());
  if (const auto code = OpenFiles(c, options)) return *code;

  crt::SetDelayScale(options.frameDelayMs / 10.0);
  crt::SetKeyObserver(ObserveKey, &c);
  if (c.replay || c.record.IsOpen()) crt::SetTimeSource(ReadTime, &c);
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
    const uint64_t played = game::FramesPlayed();
    if (c.record.IsOpen()) {
      const bool lossScreenLeft = code == exitcode::kQuit && !gfx::Active() && static_cast<uint8_t>(game::key) != 27;
      c.recorder.Finish({code, played, c.inKeyboardStep, c.frameKeys, TimeOf(c, played), lossScreenLeft});
    }
    // The frame one past the last one played: the screen as the program leaves it.
    if (c.shots.count(played + 1) != 0 && played > 0) SaveFramePicture(options.shotDir, played + 1);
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
  return code;
}

}  // namespace program
