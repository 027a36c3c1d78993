// watch.h -- a kept game played again in the window, at 1x, 2x or 4x with pause, steered by the
// player's keys (never the game's); the best ten's table around it.
#pragma once
#include <functional>
#include <string>

#include "program/game_store.h"
#include "program/options.h"

namespace program {

// Gives the window its title (hosts.h's SetWindowTitle; a test's own).
using TitleSetter = std::function<void(const std::string& title)>;

// Plays the recording at `path` again on the window host installed: keys 1, 2 and 4 set the speed,
// Space pauses, Esc stops, as the window's title says. Every key the player gives goes to the watch
// (keyboard::SetInterceptor), the recording's to the game. The run's exit code (exitcode::kQuit
// when Esc stopped it; `stopped` then says so).
int Watch(const Options& options, const std::string& path, const TitleSetter& title, bool* stopped = nullptr);

// The best ten until the player closes the table or the window; Enter there watches the game
// picked, and the table comes back after it.
void BestGamesUntilClosed(const Options& options, GameStore& store, const std::string& thisGame,
                          const TitleSetter& title);

// --watch FILE|N: the file, or the game of rank N in the table, watched, then the table. Exit 2
// with one line when N names no game.
int WatchCommand(const Options& options, const TitleSetter& title);

}  // namespace program
