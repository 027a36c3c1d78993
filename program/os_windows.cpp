// os_windows.cpp -- the process on Windows: UTF-8 arguments from the wide command line, binary
// standard streams, and a message box for what a player without a console would never see.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "program/os.h"
#include "system/system.h"

namespace program {

namespace {

std::string Narrow(const wchar_t* wide, int length) {
  if (length <= 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

bool OnConsole(HANDLE h) {
  DWORD mode = 0;
  return GetConsoleMode(h, &mode) != 0;
}

// Standard error while there is no console: a temporary file, shown in a message box at the end.
HANDLE errorLog = INVALID_HANDLE_VALUE;

HANDLE CreateErrorLog() {
  wchar_t dir[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, dir);
  if (length == 0 || length > MAX_PATH || GetTempFileNameW(dir, L"kor", 0, name) == 0) return INVALID_HANDLE_VALUE;
  HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) DeleteFileW(name);
  return h;
}

// Points a C stream (and the system's standard handle) at `h`, or at NUL without one.
void Redirect(std::FILE* stream, DWORD which, HANDLE h) {
  // The stream gets a working descriptor first; the handle then takes its place.
  if (_wfreopen(L"NUL", stream == stdin ? L"rb" : L"wb", stream) == nullptr) return;
  if (h != INVALID_HANDLE_VALUE) {
    HANDLE copy = nullptr;
    if (DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
      const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(copy), 0);
      if (fd >= 0) {
        _dup2(fd, _fileno(stream));
        _close(fd);
      } else {
        CloseHandle(copy);
      }
    }
  }
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
  if (stream == stderr) std::setvbuf(stderr, nullptr, _IONBF, 0);
}

}  // namespace

std::vector<std::string> StartProcess(int argc, char** argv) {
  // Traces, recordings on standard input and the echoed console are bytes, as on Linux.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);

  // A console with no other process on it was made for this program alone: it was started by a
  // double click or a shortcut, not from a command prompt. Its empty window would only stand
  // behind the game's, so it goes. Its handles go with it, and their numbers may come back for
  // files the program opens later: the streams that used them are pointed at NUL, standard error
  // at the message box shown at the end. Streams sent to a file or a pipe stay where they were.
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const bool inOnConsole = OnConsole(in), outOnConsole = OnConsole(out), errOnConsole = OnConsole(err);
  DWORD ids[2];
  const bool ownConsole = GetConsoleProcessList(ids, 2) == 1;
  if (ownConsole) {
    FreeConsole();
    if (inOnConsole) Redirect(stdin, STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
    if (outOnConsole) Redirect(stdout, STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    if (errOnConsole) {
      errorLog = CreateErrorLog();
      Redirect(stderr, STD_ERROR_HANDLE, errorLog);
    }
  }

  // The arguments as typed, in any script: the narrow argv holds only the ANSI code page.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i], static_cast<int>(wcslen(wide[i]))));
  LocalFree(wide);
  return args;
}

int EndProcess(int code) {
  if (errorLog == INVALID_HANDLE_VALUE) return code;
  std::fflush(stderr);
  std::string text;
  LARGE_INTEGER start{};
  char chunk[4096];
  DWORD got = 0;
  if (SetFilePointerEx(errorLog, start, nullptr, FILE_BEGIN)) {
    // A screenful is plenty; the messages that end a run are one line.
    while (text.size() < 16384 && ReadFile(errorLog, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      text.append(chunk, got);
    }
  }
  CloseHandle(errorLog);
  errorLog = INVALID_HANDLE_VALUE;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The UTF-8 text to UTF-16 as a file name is turned (sys::PathOf).
  if (!text.empty()) MessageBoxW(nullptr, sys::PathOf(text).c_str(), L"Koralimbus 2", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return code;
}

std::optional<std::filesystem::path> ExecutablePath(const char*) {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) return std::nullopt;
    if (n < name.size()) {
      name.resize(n);
      return std::filesystem::path(name);
    }
    name.resize(name.size() * 2);  // cut short: try again with more room
  }
}

}  // namespace program
