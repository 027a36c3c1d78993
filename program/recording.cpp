// recording.cpp -- reading and writing the recording format, line by line.
#include "program/recording.h"


#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

#include "boundary/exit.h"
#include "boundary/keyboard.h"
#include "program/outputs.h"
#include "system/system.h"

namespace rec {

namespace {

// A word and the key it stands for, searched both ways: KeyNamed goes from word to key, NameOf
// from key to word.
struct Named {
  std::string_view name;
  Key key;
};

// Names beside the keyboard's own ("enter", "up", "f1", ...); the first name of a key is the one
// written.
constexpr std::array<Named, 6> kMoreNames{{
    {"space", {Key::kChar, 32}},
    {"ctrl-break", {Key::kBreak, 0}},
    // Aliases that read naturally in hand-written files.
    {"return", {Key::kChar, 13}},      {"escape", {Key::kChar, 27}},
    {"pageup", {Key::kExtended, keyboard::scan::kPgUp}},
    {"pagedown", {Key::kExtended, keyboard::scan::kPgDn}},
}};

// A nonzero scan code makes the key an extended one; only without it does the character count.
Key FromKeyboard(keyboard::Key k) {
  const keyboard::Codes c = keyboard::CodesOf(k);
  return c.scan != 0 ? Key{Key::kExtended, c.scan} : Key{Key::kChar, c.ch};
}

// Changes A to Z only, whatever the locale; other bytes pass through as they are.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return r;
}

// The whole text must be the number: "12x", " 12" and "+12" fail, and so does a value too large
// for T.
template <typename T>
bool ParseNumber(std::string_view s, T& value) {
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc{} && end == s.data() + s.size();
}

// "HH:MM:SS.hh", each part two digits or one.
std::optional<crt::TimeOfDay> ParseTime(std::string_view s) {
  unsigned parts[4] = {};
  const char seps[3] = {':', ':', '.'};
  for (int i = 0; i < 4; ++i) {
    // The first three parts end at their separator, the last takes what remains. "9:05:07.3" gives
    // 9, 5, 7 and 3, and that 3 means three hundredths, not thirty. A missing separator, an empty
    // part or a third digit refuses the whole time.
    size_t end = i < 3 ? s.find(seps[i]) : s.size();
    if (end == std::string_view::npos || end == 0 || end > 2) return std::nullopt;
    if (!ParseNumber(s.substr(0, end), parts[i])) return std::nullopt;
    s.remove_prefix(i < 3 ? end + 1 : end);
  }
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] > 99) return std::nullopt;
  return crt::TimeOfDay{static_cast<uint8_t>(parts[0]), static_cast<uint8_t>(parts[1]),
                        static_cast<uint8_t>(parts[2]), static_cast<uint8_t>(parts[3])};
}

// Built by appending: g++ 12 warns wrongly about `literal + std::to_string(n)` at -O3.
std::string Prefixed(std::string_view prefix, int n) {
  std::string s(prefix);
  s += std::to_string(n);
  return s;
}

// A piece of a recording quoted in a message: bytes that a terminal would act on (escape
// sequences, bells, line ends) are shown as \xNN (sys::Printable), so a bad file cannot drive
// the terminal; a long one is cut, so a line of garbage still gives a message of one short line.
constexpr size_t kQuotedBytes = 60;
std::string Quoted(std::string_view text) {
  const bool cut = text.size() > kQuotedBytes;
  // Cut before the bytes are escaped, so the limit counts bytes of the recording; the quoted text
  // can come out longer.
  if (cut) text = text.substr(0, kQuotedBytes);
  std::string out = "\"";  // appended to: see Prefixed
  out += sys::Printable(text);
  if (cut) out += "\u2026";  // the ellipsis
  out += '"';
  return out;
}

// The keyboard's own names are searched first, so they win over the aliases when a key is written.
// An empty result tells FormatChars to write the character itself or its number.
std::string_view NameOf(Key k) {
  for (int i = 0; i < keyboard::kKeyCount; ++i) {
    const auto key = static_cast<keyboard::Key>(i);
    if (FromKeyboard(key) == k) return keyboard::NameOf(key);
  }
  for (const Named& n : kMoreNames) {
    if (n.key == k) return n.name;
  }
  return {};
}

// Expects lower-case text, as ParseKey passes it. The cut codes, 143 and 129, fit the one byte a
// Key has for them.
std::optional<Key> KeyNamed(std::string_view low) {
  for (int i = 0; i < keyboard::kKeyCount; ++i) {
    const auto key = static_cast<keyboard::Key>(i);
    if (keyboard::NameOf(key) == low) return FromKeyboard(key);
  }
  for (const Named& n : kMoreNames) {
    if (n.name == low) return n.key;
  }
  for (const Cut& cut : kCuts) {
    if (cut.word == low) return Key{Key::kCut, static_cast<uint8_t>(cut.code)};
  }
  if (low == "insert") return Key{Key::kExtended, keyboard::scan::kIns};
  return std::nullopt;
}

}  // namespace

// A single character is taken before any lowering, so "A" and "a" stay different keys, and "5" is
// the character 5, not a number. Space and control characters have to be given by name or by code.
std::optional<Key> ParseKey(std::string_view token) {
  if (token.size() == 1) {
    const auto ch = static_cast<uint8_t>(token[0]);
    if (ch > 32 && ch < 127) return Key{Key::kChar, ch};
    return std::nullopt;
  }
  const std::string low = Lower(token);
  if (const auto named = KeyNamed(low)) return named;
  // f1 .. f10, also written with a leading zero (f01).
  if (low.size() >= 2 && low.size() <= 3 && low[0] == 'f') {
    unsigned n = 0;
    if (ParseNumber(std::string_view(low).substr(1), n) && n >= 1 && n <= 10) {
      // Counts up from F1, relying on the scan codes of F1 to F10 being consecutive: "f05" gives
      // kF1 + 4.
      return Key{Key::kExtended, static_cast<uint8_t>(keyboard::scan::kF1 + n - 1)};
    }
    return std::nullopt;
  }
  // Any other character or extended key by number.
  for (auto [prefix, kind] : {std::pair{std::string_view("code:"), Key::kChar},
                              std::pair{std::string_view("ext:"), Key::kExtended}}) {
    // Once the prefix matches, a bad number refuses the token: "ext:300" does not fit a byte and
    // is no key.
    if (low.rfind(prefix, 0) == 0) {
      unsigned n = 0;
      if (ParseNumber(std::string_view(low).substr(prefix.size()), n) && n <= 255) {
        return Key{kind, static_cast<uint8_t>(n)};
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<Line> ParseLine(std::string_view text, std::string& error) {
  // A blank line and a malformed one both return nothing; only `error` tells them apart, so a
  // message from an earlier call must not survive.
  error.clear();
  // The line was split at '\n', so a file with CRLF line ends leaves a '\r' that would otherwise
  // stick to the last token.
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) tokens.push_back(text.substr(start, i - start));
  }
  // A # opens a comment only at the start of the first token; after the frame number a lone # is a
  // key.
  if (tokens.empty() || tokens[0][0] == '#') return std::nullopt;

  Line line;
  if (!ParseNumber(tokens[0], line.frame)) {
    error = "a line starts with a frame number, not " + Quoted(tokens[0]);
    return std::nullopt;
  }
  for (size_t t = 1; t < tokens.size(); ++t) {
    const std::string_view token = tokens[t];
    // The time may stand anywhere after the frame number; if it is given twice, the later one
    // holds.
    if (token.rfind("time=", 0) == 0) {
      line.time = ParseTime(token.substr(5));
      if (!line.time) {
        error = "a time is written time=HH:MM:SS.hh, not " + Quoted(token);
        return std::nullopt;
      }
      continue;
    }
    auto key = ParseKey(token);
    if (!key) {
      error = "unknown key " + Quoted(token);
      return std::nullopt;
    }
    line.keys.push_back(*key);
  }
  return line;
}

std::string FormatChars(const std::vector<uint8_t>& chars) {
  std::string out;
  auto add = [&out](std::string_view token) {
    if (!out.empty()) out += ' ';
    out += token;
  };
  for (size_t i = 0; i < chars.size(); ++i) {
    const uint8_t ch = chars[i];
    // A 0 takes the next byte as its scan code and both are used up. A 0 at the very end has no
    // partner and is written as a character of its own.
    if (ch == 0 && i + 1 < chars.size()) {
      const Key k{Key::kExtended, chars[++i]};
      const std::string_view name = NameOf(k);
      if (!name.empty()) {
        add(name);
      } else {
        add(Prefixed("ext:", k.code));
      }
      continue;
    }
    const std::string_view name = NameOf(Key{Key::kChar, ch});
    if (!name.empty()) {
      // Names go first, then the same printable range that ParseKey accepts as a single character,
      // then the number, so each form can be read back.
      add(name);
    } else if (ch > 32 && ch < 127) {
      add(std::string(1, static_cast<char>(ch)));
    } else {
      add(Prefixed("code:", ch));
    }
  }
  return out;
}

std::string FormatTime(crt::TimeOfDay t) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%02u", unsigned{t.hours},
                unsigned{t.minutes}, unsigned{t.seconds}, unsigned{t.hundredths});
  return buffer;
}

std::string FormatLine(uint64_t frame, const std::optional<crt::TimeOfDay>& time,
                       const std::vector<uint8_t>& chars, bool ctrlBreak, int cut) {
  std::string line = std::to_string(frame);
  if (time) line += " time=" + FormatTime(*time);
  const std::string keys = FormatChars(chars);
  if (!keys.empty()) line += " " + keys;
  if (ctrlBreak) line += " ctrl-break";
  // The default 0 matches no entry and adds nothing; 143 adds "sigterm". The word comes last
  // because Deliver ends the program there, and keys after it would not be queued.
  for (const Cut& c : kCuts) {
    if (c.code == cut) {
      line += ' ';
      line += c.word;
    }
  }
  return line;
}

void Deliver(const Key& k) {
  switch (k.kind) {
    case Key::kChar:
      keyboard::PushChar(k.code);
      break;
    case Key::kExtended:
      keyboard::PushExtended(k.code);
      break;
    case Key::kBreak:
      keyboard::Break();
      break;
    case Key::kCut:
      throw ProgramExit{k.code};
  }
}

DescriptorBuf::~DescriptorBuf() {
  // Standard input is passed in as not owned and stays open.
  if (owned_) sys::Close(fd_);
}

DescriptorBuf::int_type DescriptorBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  long long n = 0;
  // A pipe that waits for its writer: only Ctrl+C or a termination cut the wait short.
  while ((n = sys::Read(fd_, buffer_, sizeof buffer_)) < 0 && errno == EINTR) {
    if (const int code = program::StopCode()) throw ProgramExit{code};
  }
  if (n > 0) {
    // A read may return less than the buffer holds; what came is handed on at once, so a line from
    // a pipe can be used without waiting for 4096 bytes.
    setg(buffer_, buffer_, buffer_ + n);
    // to_int_type keeps a byte 0xFF distinct from the end-of-file value.
    return traits_type::to_int_type(buffer_[0]);
  }
  if (n == 0) return traits_type::eof();
  throw std::system_error(errno, std::generic_category());
}

Reader::Reader(std::istream& in, std::string name) : in_(in), name_(std::move(name)) {}

// No line of a recording comes near kMaxLineBytes: a frame's keys, however many a keyboard step
// read, take some KiB. Without a limit an endless line (/dev/zero, a stream with no line end)
// would be held whole; the driver and the fonts are capped the same way.
bool Reader::NextText(std::string& text) {
  text.clear();
  // Tells an empty line from the end of the input, and lets a last line without a line end still
  // count.
  bool any = false;
  try {
    // Reads the buffer directly: the istream's own extraction functions would catch the
    // system_error from underflow and only set badbit.
    std::streambuf& in = *in_.rdbuf();
    for (;;) {
      const auto c = in.sbumpc();
      if (c == std::streambuf::traits_type::eof()) break;
      any = true;
      if (c == '\n') break;
      // Tested before the byte is added, so a line of exactly kMaxLineBytes still passes. The
      // counter has not moved yet, hence the + 1 in the message.
      if (text.size() == kMaxLineBytes) {
        std::fprintf(stderr, "koralimbus: %s:%llu: a line longer than %zu bytes, which no recording holds\n",
                     sys::Printable(name_).c_str(), static_cast<unsigned long long>(lineNumber_ + 1), kMaxLineBytes);
        throw ProgramExit{exitcode::kUsage};
      }
      text += static_cast<char>(c);
    }
  } catch (const std::system_error& e) {
    std::fprintf(stderr, "koralimbus: cannot read the recording %s: %s\n", sys::Printable(name_).c_str(),
                 e.code().message().c_str());
    throw ProgramExit{exitcode::kUsage};
  }
  if (!any) return false;
  if (++lineNumber_ == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return true;
}

bool Reader::ReadOne() {
  std::string text;
  while (!end_ && NextText(text)) {
    std::string error;
    auto line = ParseLine(text, error);
    // Blank and comment lines are skipped but have been counted, so the line numbers in messages
    // match the file.
    if (!line && error.empty()) continue;
    // Frames must rise strictly: 5 after 5 is refused too. ReadThrough and CutBefore rely on this
    // order to stop early.
    if (line && lastFrame_ && line->frame <= *lastFrame_) {
      error = "frame " + std::to_string(line->frame) + " after frame " +
              std::to_string(*lastFrame_) + ": frame numbers must rise";
    }
    if (!error.empty()) {
      std::fprintf(stderr, "koralimbus: %s:%llu: %s\n", sys::Printable(name_).c_str(),
                   static_cast<unsigned long long>(lineNumber_), error.c_str());
      throw ProgramExit{exitcode::kUsage};
    }
    lastFrame_ = line->frame;
    held_.push_back(std::move(*line));
    return true;
  }
  end_ = true;
  return false;
}

// Since frames rise, the last held line has the highest one. Asked for 5 with 3 held, it may read
// 9 and stop: no line for 5 can follow, and 9 stays held. On a pipe this waits until such a line
// or the end arrives.
void Reader::ReadThrough(uint64_t frame) {
  while (!end_ && (held_.empty() || held_.back().frame < frame)) ReadOne();
}

void Reader::DeliverThrough(uint64_t frame) {
  ReadThrough(frame);
  while (!held_.empty() && held_.front().frame <= frame) {
    for (const Key& k : held_.front().keys) Deliver(k);
    // The line's time goes with it, so TimeFor must be asked for a frame before its keys are
    // delivered.
    held_.pop_front();
  }
}

// Nothing comes back both for a frame without a line and for a line without a time; the line
// itself stays held.
std::optional<crt::TimeOfDay> Reader::TimeFor(uint64_t frame) {
  ReadThrough(frame);
  for (const Line& line : held_) {
    if (line.frame == frame) return line.time;
  }
  return std::nullopt;
}

// Only looks: no key is queued or removed, so the run can end before the frame's keys are
// delivered.
int Reader::CutBefore(uint64_t frame) {
  ReadThrough(frame);
  for (const Line& line : held_) {
    if (line.frame > frame) break;
    for (const Key& k : line.keys) {
      if (k.kind == Key::kCut) return k.code;
    }
  }
  return 0;
}

bool Reader::DeliverNextKeys() {
  for (;;) {
    if (held_.empty() && !ReadOne()) return false;
    // Taken out of the queue before delivery, so a cut that throws does not leave the line held.
    Line line = std::move(held_.front());
    held_.pop_front();
    for (const Key& k : line.keys) Deliver(k);
    // A line with only a time gives the waiting program nothing, so it is used up and the next one
    // tried.
    if (!line.keys.empty()) return true;
  }
}

}  // namespace rec
