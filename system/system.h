// system.h -- what the operating system decides under the services: file names and Ctrl-Break.
//
// The program keeps every file name as UTF-8 text. One implementation per system, picked by the
// build: system_posix.cpp, system_windows.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sys {

// Text from outside (a file name, a piece of a recording) as a message may show it: bytes a
// terminal would act on (escape sequences, bells, line ends, C1 controls) and bytes that are no
// UTF-8 are written as \xNN, so that no name can drive the terminal; other characters stay.
std::string Printable(std::string_view text);

// The path a UTF-8 name stands for. Windows names are UTF-16, so it is converted there;
// elsewhere the bytes are the name, as they are.
std::filesystem::path PathOf(const std::string& utf8);

// A path's name as UTF-8 text (the inverse of PathOf).
std::string TextOf(const std::filesystem::path& path);

// std::fopen for a UTF-8 name.
std::FILE* OpenFile(const std::string& utf8, const char* mode);

// Files by descriptor, for what the program writes line by line and the recording it reads:
// nothing stands between a call and the file, so a failure is seen at the line that met it and a
// read error is told apart from the end. Failures give -1 or false with errno set.
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

// What a file is, whatever name or link leads to it (device and inode; volume and file index).
struct FileId {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool shared = true;  // a file, pipe or socket; not a terminal or the null device, which any number may share
  bool operator==(const FileId& o) const { return device == o.device && inode == o.inode; }
};
struct FileState {
  std::optional<FileId> id;  // nothing where the system cannot say
  bool regular = false;
  bool directory = false;
  bool appending = false;  // opened to append: writes go to the end, wherever the offset is
};
std::optional<FileId> IdOfPath(const std::string& utf8);
bool Examine(int fd, FileState& out);
int OpenForReading(const std::string& utf8);  // a folder may fail with EISDIR or open and Examine so
// Opened for writing as it is, emptying nothing; made first if it is not there (`created`).
int OpenForWriting(const std::string& utf8, bool& created);
// An interrupted call (a signal while it waits on a pipe or a FIFO) fails with EINTR instead of
// waiting on, so that Ctrl+C or a termination can end a run blocked there: the caller tries
// again unless it is to stop.
long long Read(int fd, void* buffer, size_t n);       // 0 at the end
long long Write(int fd, const void* data, size_t n);  // may write fewer than n
long long Offset(int fd);                             // -1 where there is none (a pipe)
bool CutAt(int fd, long long size);                   // the file ends there, and writing goes on there
bool ReadyToWrite(int fd);                            // a write would not wait (a pipe with room)
bool Close(int fd);
bool Remove(const std::string& utf8);

// What is at a name, the name itself: a link is not followed.
enum class Entry { kNothing, kLink, kOther };
Entry EntryAt(const std::string& utf8);
// A file made anew for writing; it fails (EEXIST) when anything is at the name, a link to
// nowhere too, so nothing is ever written through a link or into a file that was there.
int CreateNew(const std::string& utf8);
// A stdio stream for writing over a descriptor, which the stream then owns.
std::FILE* StreamOf(int fd);
// `from` renamed to `to`. What is at `to` is replaced, a link as a link (what it leads to is left
// as it is); unless `replace` is false: then it fails with EEXIST when anything is there.
bool Rename(const std::string& from, const std::string& to, bool replace);

// Has `onBreak` called for every Ctrl+C at the console (and, on Windows, Ctrl-Break), from a
// signal handler or the console's own thread: it may only touch lock-free atomics or end the
// program with std::_Exit. The first call installs it; later ones change nothing. The signal
// interrupts a call that waits (EINTR), as above.
void CatchConsoleBreak(void (*onBreak)());

// SIGTERM and SIGHUP: the run is asked to end (TerminationCode), at once where it waits on an
// output or an input; a second one ends the process at once. One that the program was started
// with ignored (nohup) stays ignored. Nothing on Windows, whose console
// ends a process that is closed or logged off by itself.
void CatchTermination();
// 128 + the number of the signal that asked the run to end (143 for SIGTERM, 129 for SIGHUP, as
// shells report a process those signals killed); 0 when none did.
int TerminationCode();
// While set, a termination signal ends the process at once with its code: the run may wait
// where it cannot look (a window that holds the game while it does not have the keyboard).
void EndAtOnceOnTermination(bool atOnce);
// For tests that raise a termination in-process: as if none had come.
void ForgetTermination();

}  // namespace sys
