// exit.h -- the program's one exit path: Halt throws, main turns the code into the process's exit code.
#pragma once

// Thrown by Halt (and by the services that end the program themselves); caught only by main and
// by tests that run the whole program in-process. Nothing in between catches it.
struct ProgramExit {
  int code;
};

// Exit codes. 0, 1 and 255 are the game's own; the others belong to the modern tools around it.
namespace exitcode {
constexpr int kWon = 0;            // the twelfth level won
constexpr int kQuit = 1;           // Esc, a lost level, no graphics driver, window closed
constexpr int kUsage = 2;          // bad command line, or an unreadable or malformed input file
constexpr int kNoDisplay = 3;      // no display to open a window on (use --headless)
constexpr int kReplayEnded = 4;    // the replay had no key left while the program waited for one
constexpr int kFrameLimit = 5;     // the frame limit of --frames was reached
constexpr int kOutputFailed = 6;   // a trace, recording or picture file could not be written
constexpr int kBreak = 255;        // Ctrl-Break
}  // namespace exitcode
