// run.cpp -- one run: the replay's keys and clock, the trace and the recording, pictures, limits.
#include "program/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

#include "boundary/exit.h"
#include "boundary/host.h"
#include "boundary/keyboard.h"
#include "game/game.h"
#include "program/outputs.h"
#include "program/recorder.h"
#include "program/recording.h"
#include "program/trace.h"
#include "services/crt.h"
#include "services/graph.h"
#include "system/system.h"

namespace program {

namespace {

struct Context {
  const Options* options = nullptr;
  const RunExtras* extras = nullptr;
  OutputFile trace;
  OutputFile record;
  Recorder recorder{record};
  OutputFile keep;  // the kept game's copy of the recording
  Recorder keeper{keep};
  bool keeping = false;
  std::unique_ptr<rec::DescriptorBuf> replayBuffer;
  std::unique_ptr<std::istream> replayStream;
  std::unique_ptr<rec::Reader> replay;
  std::set<uint64_t> shots;
  Inputs kept;  // what no picture may replace: the inputs, the trace and the recording
  bool shotZeroTaken = false;
  bool picturesFailed = false;

  bool inKeyboardStep = false;
  bool stepUnwritten = false;      // the keyboard step is over, its recording line not written yet
  std::vector<uint8_t> frameKeys;  // what ReadKey returned in this frame's keyboard step
  unsigned tone = 0;               // what the frame's NoSound silenced
  std::optional<crt::TimeOfDay> frameTime;  // what Randomize read, and in which frame
  uint64_t frameTimeFrame = 0;
};

// Each recording the run writes, the kept game's copy too; a write that fails there drops the
// copy, and the run goes on as if it had never been.
template <typename F>
void Record(Context& c, F&& write) {
  if (c.record.IsOpen()) write(c.recorder);
  if (!c.keeping) return;
  try {
    write(c.keeper);
  } catch (const ProgramExit&) {
    c.keeping = false;
  }
}

// A picture that cannot be saved ends the run; the ones after it are not tried, so the reason
// is said once.
void SavePicture(Context& c, uint64_t frame) {
  if (c.picturesFailed) return;
  c.picturesFailed = true;
  SaveFramePicture(c.options->shotDir, frame, c.kept);
  c.picturesFailed = false;
}

// Picture 0 is the graphics title as it waits for its key.
void MaybeShotZero(Context& c) {
  if (c.shotZeroTaken || game::FramesPlayed() != 0 || !gfx::Active() || c.shots.count(0) == 0) return;
  c.shotZeroTaken = true;
  SavePicture(c, 0);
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
    Record(c, [ch](Recorder& r) { r.KeyBeforePlay(ch); });
    MaybeShotZero(c);
  } else {
    Record(c, [ch](Recorder& r) { r.KeyAfterPlay(ch); });
  }
}

std::optional<crt::TimeOfDay> TimeOf(const Context& c, uint64_t frame) {
  if (c.frameTime && c.frameTimeFrame == frame) return c.frameTime;
  return std::nullopt;
}

// A termination signal ends the run as the next frame begins, where its recording can say so;
// a replay of that recording ends there too.
void OnFrameStart(void* context, uint64_t frame) {
  auto& c = *static_cast<Context*>(context);
  if (const int code = sys::TerminationCode()) throw ProgramExit{code};
  if (c.replay) {
    if (const int code = c.replay->CutBefore(frame)) throw ProgramExit{code};
  }
  if (c.extras->onFrame) c.extras->onFrame(frame);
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
  if (c.replay) {
    const keyboard::Feed feed;
    c.replay->DeliverThrough(frame);
  }
}

void OnAfterKeyboard(void* context, uint64_t frame) {
  auto& c = *static_cast<Context*>(context);
  c.inKeyboardStep = false;
  c.stepUnwritten = c.record.IsOpen() || c.keeping;
  if (c.trace.IsOpen()) c.trace.WriteLine(trace::FrameLine(frame, c.frameKeys, c.tone));
  Record(c, [&c, frame](Recorder& r) { r.Frame(frame, TimeOf(c, frame), c.frameKeys); });
  c.stepUnwritten = false;
  if (c.shots.count(frame) != 0) SavePicture(c, frame);
}

// Asked before every wait for a key, and again each time the host's wait returns (a window's
// does every few milliseconds): a termination ends the run here.
bool SupplyKeys(void* context) {
  auto& c = *static_cast<Context*>(context);
  if (const int code = sys::TerminationCode()) throw ProgramExit{code};
  MaybeShotZero(c);
  // The title screens take only the keys of frame 0; the keys of later lines are for play.
  const keyboard::Feed feed;
  return c.replay && game::FramesPlayed() != 0 && c.replay->DeliverNextKeys();
}

// Outputs must never land on what the run reads: the recording to replay, the driver and the
// fonts. They are compared by what they are, so no other name or link for a file gets past.
Inputs InputsOf(const Options& options) {
  Inputs inputs;
  if (options.replayPath == "-") {
    inputs.AddDescriptor(sys::kStandardInput, "the recording to replay (standard input)");
  } else if (!options.replayPath.empty()) {
    inputs.AddPath(options.replayPath, "the recording to replay");
  }
  for (const std::string& file : gfx::FilesSought("drivers\\")) inputs.AddPath(file, "a file the game reads");
  return inputs;
}

// Opens the trace and the recording, empty, unless one of them would land on an input or on
// the other; the exit code to end with at once when that or the opening fails.
std::optional<int> OpenOutputs(Context& c, const Options& options) {
  if (options.tracePath == "-" && options.recordPath == "-") {
    std::fprintf(stderr, "koralimbus: the trace and the recording cannot both go to standard output\n");
    return exitcode::kUsage;
  }
  std::vector<OutputFile*> outputs;
  for (auto [file, path, what] : {std::tuple{&c.trace, &options.tracePath, "trace"},
                                  std::tuple{&c.record, &options.recordPath, "recording"}}) {
    if (path->empty()) continue;
    bool opened = false;
    try {
      opened = file->Open(*path, what);
    } catch (const ProgramExit&) {  // stopped while a FIFO waited for its reader
      for (OutputFile* open : outputs) open->Abandon();
      throw;
    }
    if (!opened) {
      for (OutputFile* open : outputs) open->Abandon();
      return exitcode::kOutputFailed;
    }
    outputs.push_back(file);
  }
  const Inputs inputs = InputsOf(options);
  std::optional<int> refused;
  for (OutputFile* out : outputs) {
    if (refused || !out->Id()) continue;
    if (const Inputs::Input* input = inputs.Find(*out->Id())) {
      // The input's own name, where it is another than the output's.
      const std::string inputPath = sys::Printable(input->path);
      const std::string also = input->path.empty() || inputPath == out->Shown() ? "" : " (" + inputPath + ")";
      std::fprintf(stderr, "koralimbus: %s is %s%s; write to another file\n", out->Shown().c_str(), input->what.c_str(),
                   also.c_str());
      refused = exitcode::kUsage;
    }
  }
  if (!refused && outputs.size() == 2 && outputs[0]->Id() && outputs[1]->Id() && *outputs[0]->Id() == *outputs[1]->Id() &&
      outputs[0]->Id()->shared) {
    std::fprintf(stderr, "koralimbus: the trace and the recording cannot both go to %s\n", outputs[0]->Shown().c_str());
    refused = exitcode::kUsage;
  }
  // No picture may replace an input or the other outputs, nor a link: refused before anything
  // is written, where the names are there already.
  c.kept = inputs;
  for (OutputFile* out : outputs) {
    if (out->Id() && out->Id()->shared) c.kept.Add(*out->Id(), out == &c.trace ? "the trace" : "the recording", "");
  }
  for (const uint64_t frame : c.shots) {
    if (refused) break;
    const std::string clash = PictureClash(FramePicturePath(options.shotDir, frame), c.kept);
    if (clash.empty()) continue;
    std::fprintf(stderr, "koralimbus: %s; the pictures go to another folder (--shot-dir)\n", clash.c_str());
    refused = exitcode::kUsage;
  }
  if (refused) {
    for (OutputFile* out : outputs) out->Abandon();
    return refused;
  }
  for (OutputFile* out : outputs) {
    if (!out->Start()) return exitcode::kOutputFailed;
  }
  return std::nullopt;
}

// The recording to replay, read straight from its file descriptor so that a read error is told
// apart from its end.
std::optional<int> OpenReplay(Context& c, const Options& options) {
  const bool standardInput = options.replayPath == "-";
  const std::string name = standardInput ? "stdin" : options.replayPath;
  int fd = standardInput ? sys::kStandardInput : -1;
  // A FIFO waits for its writer; only a stop cuts that short.
  while (!standardInput && (fd = sys::OpenForReading(options.replayPath)) < 0 && errno == EINTR) {
    if (const int code = StopCode()) return code;
  }
  sys::FileState state;
  if (fd < 0 && errno == EISDIR) state.directory = true;
  if (!state.directory && (fd < 0 || !sys::Examine(fd, state))) {
    std::fprintf(stderr, "koralimbus: cannot read the recording %s: %s\n", sys::Printable(name).c_str(),
                 std::strerror(errno));
    return exitcode::kUsage;
  }
  if (fd >= 0) c.replayBuffer = std::make_unique<rec::DescriptorBuf>(fd, !standardInput);  // closes it
  if (state.directory) {
    std::fprintf(stderr, "koralimbus: cannot read the recording %s: it is a folder\n", sys::Printable(name).c_str());
    return exitcode::kUsage;
  }
  c.replayStream = std::make_unique<std::istream>(c.replayBuffer.get());
  c.replay = std::make_unique<rec::Reader>(*c.replayStream, name);
  return std::nullopt;
}

// Opens the files the options name; the exit code to end with at once when one cannot be.
std::optional<int> OpenFiles(Context& c, const Options& options) {
  if (const auto code = OpenOutputs(c, options)) return code;
  if (c.record.IsOpen()) {
    try {
      c.recorder.Start();
    } catch (const ProgramExit& e) {
      return e.code;
    }
  }
  if (!c.shots.empty() && !PrepareShotDir(options.shotDir)) return exitcode::kOutputFailed;
  if (options.replayPath.empty()) return std::nullopt;
  return OpenReplay(c, options);
}

// What the keyboard buffer still holds: keys that came but were never read.
std::vector<uint8_t> UnreadKeys() {
  std::vector<uint8_t> keys;
  while (keyboard::HasKey()) keys.push_back(keyboard::TakeKey());
  return keys;
}

// The kept game's copy, opened after the run's own files; one line when it cannot be.
void OpenKeep(Context& c, const std::string& path) {
  if (path.empty()) return;
  if (!c.keep.Open(path, "kept game") || !c.keep.Start()) {
    c.keep.Abandon();
    return;
  }
  try {
    c.keeper.Start();
    c.keeping = true;
  } catch (const ProgramExit&) {
  }
}

}  // namespace

int Run(const Options& options) {
  RunExtras none;
  return Run(options, none);
}

int Run(const Options& options, RunExtras& extras) {
  Context c;
  c.options = &options;
  c.extras = &extras;
  c.shots.insert(options.shots.begin(), options.shots.end());
  // From the start: opening a FIFO waits for its other end, and Ctrl+C or a termination must
  // end a run that waits there.
  crt::CatchInterrupt();
  sys::CatchTermination();
  try {
    if (const auto code = OpenFiles(c, options)) return *code;
    OpenKeep(c, extras.keepPath);
  } catch (const ProgramExit& e) {
    return e.code;
  }
  // A window that holds the game while it does not have the keyboard looks for no termination
  // meanwhile: there one ends the process at once, unmarked.
  sys::EndAtOnceOnTermination(!options.headless && options.window.pauseUnfocused);

  crt::SetDelayScale(options.frameDelayMs / 10.0);
  crt::SetKeyObserver(ObserveKey, &c);
  if (c.replay || c.record.IsOpen() || c.keeping) crt::SetTimeSource(ReadTime, &c);
  game::SetFrameHooks({OnFrameStart, OnBeforeSilence, OnBeforeKeyboard, OnAfterKeyboard, &c});
  crt::SetKeySource(SupplyKeys, &c);

  int code = exitcode::kWon;
  try {
    if (c.replay) {
      const keyboard::Feed feed;
      c.replay->DeliverThrough(0);  // keys already waiting when the program starts
    }
    game::RunProgram();
  } catch (const ProgramExit& e) {
    code = e.code;
    if (code == exitcode::kReplayEnded) {
      std::fprintf(stderr, "%s\n",
                   c.replay ? "koralimbus: the replay has no key left for the program, which waits for one"
                            : "koralimbus: the program waits for a key; without a window give its keys with --replay FILE");
    }
  }
  sys::EndAtOnceOnTermination(false);  // what follows writes the run's last lines
  // What is written after the game has ended counts as much as what was written during it: an
  // output that fails there ends the run with its own code, whatever the game's was.
  try {
    const uint64_t played = game::FramesPlayed();
    if (c.record.IsOpen() || c.keeping) {
      const bool lossScreenLeft = code == exitcode::kQuit && !gfx::Active() && static_cast<uint8_t>(game::key) != 27;
      const bool breakInStep = code == exitcode::kBreak && c.inKeyboardStep;
      const Recorder::End end{code,        played,           c.inKeyboardStep, c.stepUnwritten,
                              c.frameKeys, breakInStep ? UnreadKeys() : std::vector<uint8_t>{},
                              TimeOf(c, played), lossScreenLeft};
      Record(c, [&end](Recorder& r) { r.Finish(end); });
    }
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  try {
    // The frame one past the last one played: the screen as the program leaves it.
    const uint64_t played = game::FramesPlayed();
    if (c.shots.count(played + 1) != 0 && played > 0) SavePicture(c, played + 1);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  const bool traceClosed = c.trace.Close();
  const bool recordClosed = c.record.Close();
  if (!traceClosed || !recordClosed) code = exitcode::kOutputFailed;
  if (c.keep.IsOpen() && !c.keep.Close()) c.keeping = false;
  extras.kept = c.keeping;

  game::SetFrameHooks({});
  crt::SetKeyObserver(nullptr, nullptr);
  crt::SetTimeSource(nullptr, nullptr);
  crt::SetKeySource(nullptr, nullptr);
  return code;
}

}  // namespace program
