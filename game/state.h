// state.h -- all the variables of a running game, in one place, under the names the game uses.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace game {

// ---- Arithmetic as the game's 16-bit machine did it ----
// Sums of int16 values are taken modulo 2^16 before they are compared or stored.
constexpr int16_t W16(int value) { return static_cast<int16_t>(value); }

// ---- The integer variables, in declaration order: type and name ----
// One list serves the declarations, the reset and the per-frame trace.
#define KORALIMBUS_INT_STATE(X)                                                              \
  X(int16_t, graphDriver)  /* driver handed to InitGraph; 0 asks for detection */           \
  X(int16_t, graphMode)    /* mode handed to InitGraph with graphDriver */                  \
  X(int16_t, waveX)        /* tip of the surface wave, 0..650 */                            \
  X(int16_t, boatX)        /* bow of the sailboat */                                        \
  X(int16_t, para1X) X(int16_t, para1Y)                                                     \
  X(int16_t, para2X) X(int16_t, para2Y)                                                     \
  X(int32_t, score)        /* "PUNKTY"; never reset, never negative */                      \
  X(uint8_t, frameCount)   /* frames played mod 256; parity picks the page, also eel colour */ \
  X(uint8_t, waveDir)      /* 1 wave moving left, 2 moving right */                         \
  X(uint8_t, boatDir)      /* 1 sailing right, 2 sailing left, 0 before the first update */ \
  X(uint8_t, enemyFacing)  /* facing of the enemy updated last: 1 right, 2 left */          \
  X(uint8_t, playerMode)   /* 1 facing right, 2 facing left, 3 hit and sinking */           \
  X(uint8_t, torpedoDir)   /* 0 never fired, 1 right, 2 left */                             \
  X(uint8_t, fish1Dir)     /* 1 swimming right, 2 swimming left */                          \
  X(uint8_t, fish2Dir)                                                                      \
  X(uint8_t, oxygen)       /* "TLEN", 1..100 between frames */                              \
  X(uint8_t, oxygenTick)   /* frames under water since the last breath taken, 0..10 */      \
  X(uint8_t, lives)        /* "ZYCIA"; only ever decreases, never below 0 */                \
  X(uint8_t, timeLeft)     /* level clock "Czas", from 99 down */                           \
  X(uint8_t, timeTick)     /* frames since the clock last stepped, 0..50 */                 \
  X(uint8_t, deadCount)    /* parachutists lost in this level, "Martwi" */                  \
  X(int16_t, playerX) X(int16_t, playerY)                                                   \
  X(int16_t, enemy1X) X(int16_t, enemy1Y)                                                   \
  X(int16_t, enemy2X) X(int16_t, enemy2Y)                                                   \
  X(int16_t, enemy3X) X(int16_t, enemy3Y)                                                   \
  X(int16_t, torpedoX) X(int16_t, torpedoY)                                                 \
  X(int16_t, fish1X) X(int16_t, fish1Y)                                                     \
  X(int16_t, fish2X) X(int16_t, fish2Y)                                                     \
  X(int16_t, rescued)      /* parachutists rescued in this level, "Ludek" */                \
  X(int16_t, eel1X) X(int16_t, eel1Y)                                                       \
  X(int16_t, eel2X) X(int16_t, eel2Y)

#define KORALIMBUS_TEXT_STATE(X)                                                             \
  X(livesText) X(scoreText) X(timeText) X(rescuedText)                                      \
  X(levelText) X(targetText) X(deadText) X(deadLimitText)

#define KORALIMBUS_DECLARE_INT(type, name) inline type name = 0;
#define KORALIMBUS_DECLARE_TEXT(name) inline std::string name;
KORALIMBUS_INT_STATE(KORALIMBUS_DECLARE_INT)
KORALIMBUS_TEXT_STATE(KORALIMBUS_DECLARE_TEXT)
#undef KORALIMBUS_DECLARE_INT
#undef KORALIMBUS_DECLARE_TEXT

// Torpedo of enemy submarine i at index i = 1..3; 4 and 5 are never used, 0 does not exist.
inline std::array<int16_t, 6> enemyTorpX{};
inline std::array<int16_t, 6> enemyTorpY{};

// Last key read, upper-cased; kept across frames and levels until read anew or consumed ("1").
inline char key = 0;

// ---- Levels ----
struct LevelParams {
  int16_t rescueTarget;  // rescues that win the level
  int16_t levelNumber;   // shown in the status line
  int16_t lossLimit;     // lost parachutists that lose the level
  int16_t eelSpeed;      // each eel update moves each eel 2 * eelSpeed pixels
};

inline constexpr std::array<LevelParams, 12> levelTable{{
    {5, 1, 10, 1},  {10, 2, 10, 1}, {15, 3, 8, 2},  {20, 4, 8, 2},
    {25, 5, 6, 3},  {30, 6, 6, 3},  {35, 7, 4, 4},  {40, 8, 4, 4},
    {45, 9, 2, 5},  {50, 10, 2, 5}, {55, 11, 1, 6}, {60, 12, 1, 5},
}};

inline LevelParams currentLevel{};

// ---- Changes of state that the game makes in more than one place ----
// A life taken at 0 leaves 0: two lives can go in one frame, and the count must not wrap.
inline void TakeLife() {
  if (lives > 0) --lives;
}
// Points are added in 32 bits and held at the largest value rather than turning negative.
inline void AddScore(int points) {
  const int64_t sum = int64_t{score} + points;
  score = sum > INT32_MAX ? INT32_MAX : (sum < 0 ? 0 : static_cast<int32_t>(sum));
}

// Every variable back to zero, as at program start (before the start values are set).
void ClearState();
// The start values, in the order the game sets them before the first level.
void SetStartValues();

}  // namespace game
