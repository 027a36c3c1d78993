// play_screen.h -- the fixture of the tests that draw on the play screen, and probes of its pixels.
// GoogleTest's side of tests/support, included by tests only (the library itself knows no test
// framework).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "support/fixture.h"
#include "support/page.h"

namespace kortest {

// Each test on a play screen of its own: program start, then graphics opened as the game opens
// it for play (640 x 350, two pages, drawing on page 0, all black). Fixtures that set up more
// call this SetUp first; a test that wants a fresh start between its cases calls SetUp again.
class PlayScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { OpenPlayScreen(); }
};

// A pixel of the page being drawn, the colour it must have, and what it is a part of.
struct Probe {
  int x, y;
  uint8_t colour;
  const char* what = "";
};

// Each probe checked; a wrong one is named by the label, what it is and where.
inline void ExpectPixels(std::initializer_list<Probe> probes, std::string_view label = {}) {
  for (const Probe& p : probes) {
    EXPECT_EQ(Pixel(p.x, p.y), p.colour) << label << (label.empty() ? "" : " ") << p.what
                                         << (*p.what != 0 ? " " : "") << "at " << p.x << "," << p.y;
  }
}

}  // namespace kortest
