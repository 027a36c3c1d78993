// program_trace_test.cpp -- the per-frame trace line: its fields, their order and the text escapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/state.h"
#include "program/trace.h"
#include "support/fixture.h"

namespace {

TEST(Trace, JsonStrings) {
  struct Case {
    std::string bytes;
    const char* json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"Poziom: 1", R"("Poziom: 1")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\t\x01", R"("\u000a\u0009\u0001")"},
      {"\xdc\xdb\xdc", R"("\u00dc\u00db\u00dc")"},
      {"\x7f", R"("\u007f")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(trace::JsonString(c.bytes), c.json);
  }
}

// The fields of a trace line as docs/recording-format.md names them, in their order. Written out
// here, not taken from the state's list, so that a variable renamed, dropped or moved there, which
// changes every trace a player or a tool has kept, fails here by name.
const std::vector<std::string> kFields = {
    "frame", "level", "keys", "tone",
    // every integer of the game state, in declaration order
    "graphDriver", "graphMode", "waveX", "boatX", "para1X", "para1Y", "para2X", "para2Y", "score",
    "frameCount", "waveDir", "boatDir", "enemyFacing", "playerMode", "torpedoDir", "fish1Dir",
    "fish2Dir", "oxygen", "oxygenTick", "lives", "timeLeft", "timeTick", "deadCount", "playerX",
    "playerY", "enemy1X", "enemy1Y", "enemy2X", "enemy2Y", "enemy3X", "enemy3Y", "torpedoX",
    "torpedoY", "fish1X", "fish1Y", "fish2X", "fish2Y", "rescued", "eel1X", "eel1Y", "eel2X", "eel2Y",
    "key", "enemyTorpX", "enemyTorpY",
    // the eight texts
    "livesText", "scoreText", "timeText", "rescuedText", "levelText", "targetText", "deadText",
    "deadLimitText",
};

// The names of a line's fields in order, read as JSON: an object of numbers, arrays of numbers and
// strings. A line that is no such object gives what was read up to where it went wrong, and "?".
std::vector<std::string> FieldNames(const std::string& line) {
  std::vector<std::string> names;
  size_t i = 0;
  auto bad = [&names] {
    names.push_back("?");
    return names;
  };
  // A string from its opening quote; false when it does not close.
  auto skipString = [&line, &i] {
    for (++i; i < line.size(); ++i) {
      if (line[i] == '\\') {
        ++i;
      } else if (line[i] == '"') {
        ++i;
        return true;
      }
    }
    return false;
  };
  if (line.empty() || line[0] != '{') return bad();
  do {
    ++i;  // past the '{' or ','
    if (i >= line.size() || line[i] != '"') return bad();
    const size_t start = i + 1;
    if (!skipString()) return bad();
    names.push_back(line.substr(start, i - 1 - start));
    if (i >= line.size() || line[i++] != ':') return bad();
    if (i < line.size() && line[i] == '"') {
      if (!skipString()) return bad();
    } else {
      const bool array = i < line.size() && line[i] == '[';
      const size_t end = line.find_first_of(array ? "]" : ",}", i);
      if (end == std::string::npos) return bad();
      i = array ? end + 1 : end;
    }
  } while (i < line.size() && line[i] == ',');
  if (i + 1 != line.size() || line[i] != '}') return bad();
  return names;
}

TEST(Trace, FrameLineHoldsEveryVariableInOrder) {
  kortest::ResetWorld();
  game::SetStartValues();
  game::currentLevel = game::levelTable[2];
  game::score = 70000;  // beyond 16 bits
  game::para2Y = -100;
  game::key = static_cast<char>(200);
  game::enemyTorpX = {9, 1, 2, 3, 4, 5};
  game::enemyTorpY = {9, -1, -2, -3, 0, 0};
  game::levelText.assign(1, '3');  // (assigning a literal trips a false g++ 12 warning)
  game::deadLimitText.assign(1, 'q');
  game::deadLimitText.push_back('"');
  const std::string line = trace::FrameLine(77, {0, 72, 'k'}, 50);

  EXPECT_EQ(line.rfind(R"({"frame":77,"level":3,"keys":[0,72,107],"tone":50,"graphDriver":0,)", 0), 0u) << line;
  EXPECT_NE(line.find(R"("para2Y":-100,"score":70000,"frameCount":0,"waveDir":1,)"), std::string::npos);
  EXPECT_NE(line.find(R"("eel2Y":0,"key":200,"enemyTorpX":[1,2,3,4,5],"enemyTorpY":[-1,-2,-3,0,0],)"),
            std::string::npos);
  EXPECT_NE(line.find(R"("levelText":"3","targetText":"","deadText":"","deadLimitText":"q\""})"),
            std::string::npos);
  EXPECT_EQ(line.back(), '}');

  EXPECT_EQ(FieldNames(line), kFields);
}

}  // namespace
