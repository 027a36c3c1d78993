// program_trace_test.cpp -- the per-frame trace line: its fields, their order and the text escapes.
#include <gtest/gtest.h>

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

  // Every name once, in the order of the state's list.
  std::vector<std::string> names;
#define NAME(type, name) names.push_back(#name);
  KORALIMBUS_INT_STATE(NAME)
#undef NAME
#define TEXT(name) names.push_back(#name);
  KORALIMBUS_TEXT_STATE(TEXT)
#undef TEXT
  size_t at = 0;
  for (const std::string& n : names) {
    std::string needle = "\"";
    needle += n;
    needle += "\":";
    const size_t found = line.find(needle, at);
    ASSERT_NE(found, std::string::npos) << n;
    EXPECT_EQ(line.find(needle, found + 1), std::string::npos) << n << " twice";
    at = found;
  }
}

}  // namespace
