// system_windows.cpp -- file names and Ctrl+C / Ctrl-Break on Windows.
//
// Windows names files in UTF-16; the C library's narrow calls would read our UTF-8 names in the
// ANSI code page and miss every name outside it, so names are converted here and opened wide.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "system/system.h"

namespace sys {

namespace {

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

void (*breakHandler)() = nullptr;  // set once, before the console can call

// The console calls this on a thread of its own. Returning TRUE keeps the process alive: the
// services end it at their next console call, as on the PC.
BOOL WINAPI OnConsoleControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  breakHandler();
  return TRUE;
}

}  // namespace

std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(Wide(utf8)); }

std::string TextOf(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::FILE* OpenFile(const std::string& utf8, const char* mode) {
  return _wfopen(Wide(utf8).c_str(), Wide(mode).c_str());
}

namespace {
std::optional<FileId> IdOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info)) {
    return std::nullopt;
  }
  return FileId{info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow, true};
}
}  // namespace

std::optional<FileId> IdOfPath(const std::string& utf8) {
  // Asking for no access opens any file, a folder too (backup semantics), without disturbing it.
  const HANDLE h = CreateFileW(Wide(utf8).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto id = IdOfHandle(h);
  CloseHandle(h);
  return id;
}

bool Examine(int fd, FileState& out) {
  const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (h == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return false;
  }
  out = FileState{};
  out.id = IdOfHandle(h);
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
    out.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    out.regular = !out.directory;
  }
  return true;
}

int OpenForReading(const std::string& utf8) {
  const std::wstring name = Wide(utf8);
  const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  // Windows refuses to open a folder as a file, and says only "access denied".
  if (fd < 0 && errno == EACCES) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) errno = EISDIR;
  }
  return fd;
}

int OpenForWriting(const std::string& utf8, bool& created) {
  const std::wstring name = Wide(utf8);
  int fd = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  created = fd >= 0;
  if (fd < 0 && errno == EEXIST) fd = _wopen(name.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  return fd;
}

long long Read(int fd, void* buffer, size_t n) {
  return _read(fd, buffer, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
}

long long Write(int fd, const void* data, size_t n) {
  return _write(fd, data, static_cast<unsigned>(n > 0x40000000 ? 0x40000000 : n));
}

long long Offset(int fd) { return _lseeki64(fd, 0, SEEK_CUR); }

bool CutAt(int fd, long long size) { return _chsize_s(fd, size) == 0 && _lseeki64(fd, size, SEEK_SET) >= 0; }

bool ReadyToWrite(int) { return true; }

bool Close(int fd) { return _close(fd) == 0; }

bool Remove(const std::string& utf8) { return _wunlink(Wide(utf8).c_str()) == 0; }

Entry EntryAt(const std::string& utf8) {
  const DWORD attributes = GetFileAttributesW(Wide(utf8).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Entry::kNothing : Entry::kOther;
  }
  // Symbolic links and junctions are reparse points; the attributes are the link's own.
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Entry::kLink : Entry::kOther;
}

int CreateNew(const std::string& utf8) {
  // _O_EXCL is CREATE_NEW, which fails on any name that is there, a link too.
  return _wopen(Wide(utf8).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

std::FILE* StreamOf(int fd) { return _fdopen(fd, "wb"); }

bool Rename(const std::string& from, const std::string& to, bool replace) {
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return true;
  const DWORD error = GetLastError();
  errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST
          : error == ERROR_ACCESS_DENIED                              ? EACCES
                                                                      : EIO;
  return false;
}

void CatchConsoleBreak(void (*onBreak)()) {
  if (breakHandler != nullptr) return;
  breakHandler = onBreak;
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void CatchTermination() {}
int TerminationCode() { return 0; }
void EndAtOnceOnTermination(bool) {}
void ForgetTermination() {}

}  // namespace sys
