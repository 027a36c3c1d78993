// settings_bindings.cpp -- the settings file's sections of bindings, more keys and controller
// buttons for the game's keys, and the names of the game's keys. The file's text
// (settings_text.cpp) reads and writes them; LoadSettings (settings_file.cpp) refuses a key bound
// twice.
#include "program/settings.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "system/system.h"

namespace program {

namespace {

constexpr const char* kGameKeyNames[] = {"left", "right", "up", "down", "fire", "enter", "esc"};
static_assert(std::size(kGameKeyNames) == kGameKeys);

const BindingSection kBindingSections[] = {
    {"keys", &Settings::keys, "key names, separated by commas",
     "More keys for the game's keys (left right up down fire enter esc), e.g. left = a"},
    {"controller", &Settings::buttons, "button names, separated by commas",
     "Buttons for fire, enter and esc; the d-pad and the left stick steer"},
};

// A key's or button's name as the game tells them apart: letters in either case are one key.
std::string SameKey(const std::string& name) {
  if (name.size() != 1 || name[0] < 'A' || name[0] > 'Z') return name;
  return std::string(1, static_cast<char>(name[0] - 'A' + 'a'));
}

}  // namespace

const char* NameOf(GameKey key) { return kGameKeyNames[static_cast<int>(key)]; }

std::span<const BindingSection> BindingSections() { return kBindingSections; }

std::string NamesOf(const std::vector<std::pair<std::string, GameKey>>& bindings, GameKey key) {
  std::string names;
  for (const auto& [name, k] : bindings) {
    if (k != key) continue;
    if (!names.empty()) names += ", ";
    names += name;
  }
  return names;
}

std::vector<std::string> RefuseDoubleBindings(Settings& s) {
  std::vector<std::string> said;
  for (const BindingSection& b : kBindingSections) {
    auto& bindings = s.*b.bindings;
    std::vector<std::pair<std::string, GameKey>> kept;
    for (const auto& binding : bindings) {
      const auto first = std::find_if(kept.begin(), kept.end(), [&binding](const auto& k) {
        return SameKey(k.first) == SameKey(binding.first);
      });
      if (first == kept.end()) {
        kept.push_back(binding);
      } else if (first->second != binding.second) {
        char line[200];
        std::snprintf(line, sizeof line, "[%s] binds \"%s\" to %s, and to %s before it; kept for %s", b.section,
                      sys::Printable(binding.first).c_str(), NameOf(binding.second), NameOf(first->second),
                      NameOf(first->second));
        said.emplace_back(line);
      }
    }
    bindings = kept;
  }
  return said;
}

}  // namespace program
