// os_windows.cpp -- the process on Windows: UTF-8 arguments from the wide command line, binary
// standard streams, a message box for what a player without a console would never see, and the
// screenshots' folder.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <shlobj.h>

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

// Built for the windows subsystem (koralimbus.exe), not the console (koralimbus.com): the
// program's own header says.
bool Windowed() {
  const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

// A handle a stream can use: a file or a pipe. A windowed program started by Explorer has none;
// one started from a console may hold the console's, which shows it nothing, or the bare numbers
// of its starter's handles, which here may name a folder of its own.
bool Usable(HANDLE h) {
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  if (type == FILE_TYPE_PIPE) return true;
  if (type != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  return !GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A machine without sound plays on silently: the line that says so is no error to stop the
// player for at the end.
std::string WithoutNotes(const std::string& text) {
  std::string kept;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find('\n', from);
    to = to == std::string::npos ? text.size() : to + 1;
    const std::string line = text.substr(from, to - from);
    if (line.rfind("koralimbus: no sound device", 0) != 0) kept += line;
    from = to;
  }
  return kept;
}

// A folder takes files when one can be made in it (Program Files, for a player, does not).
bool TakesFiles(const std::filesystem::path& dir) {
  const std::filesystem::path probe = dir / (L".koralimbus-write-test-" + std::to_wstring(GetCurrentProcessId()));
  HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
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
  // A windowed program's streams have no descriptor at all, and freopen refuses them: the
  // stream's standard number is opened on NUL first and the stream told it.
  if (_fileno(stream) < 0) {
    const int number = stream == stdin ? 0 : stream == stdout ? 1 : 2;
    const int nul = _wopen(L"NUL", (stream == stdin ? _O_RDONLY : _O_WRONLY) | _O_BINARY);
    if (nul < 0) return;
    if (nul != number) {
      _dup2(nul, number);
      _close(nul);
    }
    stream->_file = number;
  }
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

  // The program comes twice: koralimbus.exe for the Start menu and a double click, built for the
  // windows subsystem, so that Windows opens no console beside the game; and koralimbus.com, the
  // same program for the console, which a command prompt picks first for "koralimbus" and which
  // keeps its console, its Ctrl+C and its exit code. The windowed one has standard streams only
  // where its starter gave it a file or a pipe: the others go to NUL, and standard error to the
  // message box shown at the end.
  if (Windowed()) {
    if (!Usable(GetStdHandle(STD_INPUT_HANDLE))) Redirect(stdin, STD_INPUT_HANDLE, INVALID_HANDLE_VALUE);
    if (!Usable(GetStdHandle(STD_OUTPUT_HANDLE))) Redirect(stdout, STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
    if (!Usable(GetStdHandle(STD_ERROR_HANDLE))) {
      errorLog = CreateErrorLog();
      Redirect(stderr, STD_ERROR_HANDLE, errorLog);
    }
  }

  // The arguments as typed, in any script: the narrow argv holds only the ANSI code page.
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    args.assign(argv, argv + argc);
  } else {
    for (int i = 0; i < count; ++i) args.push_back(Narrow(wide[i], static_cast<int>(wcslen(wide[i]))));
    LocalFree(wide);
  }
  // "/?" asks a Windows program for its help.
  for (size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "/?") args[i] = "--help";
  }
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
  text = WithoutNotes(text);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  // The UTF-8 text to UTF-16 as a file name is turned (sys::PathOf).
  if (!text.empty()) MessageBoxW(nullptr, sys::PathOf(text).c_str(), L"Koralimbus 2", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
  return code;
}

std::string DefaultShotDir() {
  if (const auto exe = ExecutablePath(nullptr)) {
    if (TakesFiles(exe->parent_path())) return sys::TextOf(exe->parent_path());
  }
  PWSTR pictures = nullptr;
  std::string dir = ".";
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, KF_FLAG_CREATE, nullptr, &pictures))) {
    dir = sys::TextOf(std::filesystem::path(pictures) / L"koralimbus");
  }
  CoTaskMemFree(pictures);
  return dir;
}

bool WithoutConsole() { return errorLog != INVALID_HANDLE_VALUE; }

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
