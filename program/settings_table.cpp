// settings_table.cpp -- the table of the settings file's plain settings, one row each, and their
// values by kind: as the file writes them, as the comments and docs/settings.md say them, and read
// back. The file's text (settings_text.cpp) reads and writes through it; window_settings.cpp
// and the tests walk the rows.
#include "program/settings.h"

#include <charconv>
#include <string>
#include <system_error>

namespace program {

namespace {

// A name's position is its Picture value: ValueOf indexes this array with the enum and TakeValue
// casts a matching index back. A name inserted or moved without the same change in the enum would
// read and write as another picture.
constexpr const char* kPictureNames[] = {"4:3", "pixel-exact"};  // as WindowSetup::Picture, in order

using Kind = SettingRow::Kind;
using W = WindowSetup;

// In the order they are written, each section's rows together.
const SettingRow kRows[] = {
    {.section = "window", .name = "scale", .kind = Kind::kWhole,
     .help = "the window in steps of 640 x 480; 0: about twice that, smaller if the screen is",
     .whole = &W::scale, .low = 0, .high = W::kMaxScale},
    {.section = "window", .name = "size", .kind = Kind::kSize,
     .help = "the window's size in pixels, in place of the scale"},
    {.section = "window", .name = "fullscreen", .kind = Kind::kYesNo, .help = "start in full screen (Alt+Enter)",
     .yesNo = &W::fullscreen},
    {.section = "window", .name = "picture", .kind = Kind::kChoice,
     .help = "fills the window as a 4:3 monitor, or in whole-number pixels (Ctrl+P)", .choice = &W::picture,
     .choices = kPictureNames},
    {.section = "window", .name = "vsync", .kind = Kind::kYesNo,
     .help = "each picture through SDL's renderer, in step with the display's refresh", .yesNo = &W::vsync},
    {.section = "window", .name = "best-games", .kind = Kind::kYesNo,
     .help = "show the best ten games kept when the program ends (--no-best-games)", .yesNo = &W::bestGames},
    {.section = "sound", .name = "mute", .kind = Kind::kYesNo, .help = "no sound (Ctrl+M)", .yesNo = &W::mute},
    {.section = "controller", .name = "deadzone", .kind = Kind::kWhole,
     .help = "how far the left stick must be pushed (of 32767) before it steers", .whole = &W::deadzone, .low = 0,
     .high = W::kMaxDeadzone},
};

// Matches exactly, so "Yes" is refused: the parser lowers the case of sections and names, not of
// values. On false `out` keeps what it had.
bool Bool(std::string_view v, bool& out) {
  if (v == "yes" || v == "true" || v == "on" || v == "1") {
    out = true;
  } else if (v == "no" || v == "false" || v == "off" || v == "0") {
    out = false;
  } else {
    return false;
  }
  return true;
}

// from_chars skips no spaces and takes no plus sign, and reports a number too big for int in `ec`.
bool Int(std::string_view v, int low, int high, int& out) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The end check refuses trailing text: "12px" parses as 12 but stops at the "p". `out` is
  // written only after every check.
  if (ec != std::errc{} || end != v.data() + v.size() || n < low || n > high) return false;
  out = n;
  return true;
}

std::string SizeText(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

}  // namespace

// Callers get the array itself, not a copy. EditSettings finds a row's index by subtracting data()
// from its pointer, so the rows handed to it must point into this array.
std::span<const SettingRow> SettingRows() { return kRows; }

std::string ValueOf(const SettingRow& row, const WindowSetup& w) {
  switch (row.kind) {
    case Kind::kYesNo: return w.*row.yesNo ? "yes" : "no";
    case Kind::kWhole: return std::to_string(w.*row.whole);
    // The width alone decides, as TakeValue sets both sizes to 0 for auto and both to in-range
    // values otherwise.
    case Kind::kSize: return w.width > 0 ? SizeText(w.width, w.height) : "auto";
    case Kind::kChoice: return row.choices[static_cast<size_t>(w.*row.choice)];
  }
  return {};
}

std::string ValuesOf(const SettingRow& row) {
  switch (row.kind) {
    case Kind::kYesNo: return "yes / no";
    case Kind::kWhole: return std::to_string(row.low) + " to " + std::to_string(row.high);
    case Kind::kSize:
      return "WIDTHxHEIGHT (" + SizeText(W::kMinWidth, W::kMinHeight) + " to " + SizeText(W::kMaxWidth, W::kMaxHeight) +
             ") or auto";
    case Kind::kChoice: {
      std::string values;
      for (size_t i = 0; i < row.choices.size(); ++i) {
        // The last name is joined with "or", those before it with commas: two give "4:3 or
        // pixel-exact", three would give "a, b or c".
        if (i > 0) values += i + 1 == row.choices.size() ? " or " : ", ";
        values += row.choices[i];
      }
      return values;
    }
  }
  return {};
}

// Changes only the row's own member of `w`, and only when the value is good; `wants` is written
// only on false, to end the parser's "wants ..." message.
bool TakeValue(const SettingRow& row, std::string_view value, WindowSetup& w, std::string& wants) {
  switch (row.kind) {
    case Kind::kYesNo:
      if (Bool(value, w.*row.yesNo)) return true;
      wants = "yes or no";
      return false;
    case Kind::kWhole:
      if (Int(value, row.low, row.high, w.*row.whole)) return true;
      wants = "a whole number from " + ValuesOf(row);
      return false;
    case Kind::kSize: {
      // An empty value, as in "size =", counts as auto here; the other kinds refuse it.
      if (value.empty() || value == "auto") {
        w.width = w.height = 0;
        return true;
      }
      // Splits at the first x, in either case: "1280x960" gives 1280 and 960, while "1280x960x2"
      // leaves "960x2", which Int refuses.
      const size_t x = value.find_first_of("xX");
      int width = 0, height = 0;
      if (x != std::string_view::npos && Int(value.substr(0, x), W::kMinWidth, W::kMaxWidth, width) &&
          Int(value.substr(x + 1), W::kMinHeight, W::kMaxHeight, height)) {
        // Both halves were parsed into locals first, so a good width with a bad height leaves the
        // old size whole.
        w.width = width;
        w.height = height;
        return true;
      }
      wants = "WIDTHxHEIGHT from " + SizeText(W::kMinWidth, W::kMinHeight) + " to " +
              SizeText(W::kMaxWidth, W::kMaxHeight) + ", like 1280x960, or auto";
      return false;
    }
    case Kind::kChoice:
      for (size_t i = 0; i < row.choices.size(); ++i) {
        if (value != row.choices[i]) continue;
        w.*row.choice = static_cast<WindowSetup::Picture>(i);
        return true;
      }
      wants = ValuesOf(row);
      return false;
  }
  return false;
}

// For mute when off this gives "# yes / no: no sound (Ctrl+M)" and "mute = no". The line ends are
// plain \n, which EditSettings converts to the file's own. A help text must stay on one line,
// since only its first would carry the "#".
std::string LinesOf(const SettingRow& row, const WindowSetup& w) {
  return std::string("# ") + ValuesOf(row) + ": " + row.help + "\n" + row.name + " = " + ValueOf(row, w) + "\n";
}

}  // namespace program
