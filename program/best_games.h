// best_games.h -- the window's games kept after they are played, and the best ten shown when the
// program has ended.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "program/game_store.h"
#include "program/options.h"

namespace program {

// The kept games of this machine for this version of the program; nothing, with one line, when
// the machine gives no folder for them.
std::optional<GameStore> KeptGamesHere();

// Whether a run of `options` in a window is a game played live, to keep: never a replay, a watch
// or a headless run.
bool PlaysLive(const Options& options);

// Where a live game's copy of its recording is written while it is played: a name of its own in
// the games folder, which is made if need be. Nothing, with one line, when there is no folder.
std::optional<std::string> LiveCopyPath(const std::string& folder);

// Keeps the game just played from its copy (removed afterwards, kept or not; `whole`: the run
// wrote all of it) with `outcome`, the program's version and `played`: not when play never began or the run ended by its own tools
// (the replay ran out, --frames, an output failed), nor one whose recording does not end as it
// did (the window was closed during play). The kept file's name, or "" when it is not kept;
// nothing when the window's closing ended it.
std::optional<std::string> KeepLiveGame(GameStore& store, const std::string& copyPath, bool whole, const Outcome& outcome,
                         int64_t played);

// Where the kept game `file` is.
std::string KeptPath(const GameStore& store, const std::string& file);

// The best ten on the text screen, in the colours of the game's text title, the game just played
// (`thisGame`, a file's name) marked. The arrows pick a row (it is shown on blue); S copies the
// picked game's file into `saveDir`, the screenshots' folder, and prints its name; Enter returns
// the picked game's path, to watch it; any other key, or the window closed, nothing.
std::optional<std::string> ShowBestGames(GameStore& store, const std::string& thisGame, const std::string& saveDir);

}  // namespace program
