// game_store_os.h -- what the kept games need of the system beyond system/system.h: a file made
// new or not at all, and its bytes on the disk. One implementation per system, picked by the
// build: game_store_posix.cpp, game_store_windows.cpp (which also read GamesHomeHere).
#pragma once
#include <string>

namespace program::store_os {

// Opens a new file for writing, made by this call: -1 with errno EEXIST when anything (a file, a
// link, even one to no file) already has the name, so nothing is ever written through a link.
int CreateNew(const std::string& utf8);
// The file's bytes are on the disk before its name is given to it.
bool Sync(int fd);

}  // namespace program::store_os
