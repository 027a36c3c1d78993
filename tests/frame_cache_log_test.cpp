// frame_cache_log_test.cpp -- the frame cache's log of calls: what it keeps within its limits, and
// which calls it takes for the same. A call taken for the same wrongly is drawn from the last
// frame; a limit counted wrongly lets a frame that never turns pages log without end.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "services/call_log.h"
#include "services/draw_call.h"

namespace {

using draw_call::Call;
using draw_call::Kind;
using frame_cache::CallLog;
using frame_cache::kMaxCalls;
using frame_cache::kMaxLoggedBytes;

constexpr size_t kPointBytes = sizeof(raster::Point);

Call BarCall(int x) {
  Call c;
  c.kind = Kind::kBar;
  c.fill = 3;
  c.a[0] = x, c.a[1] = 0, c.a[2] = x + 10, c.a[3] = 10;
  return c;
}

Call TextCall(std::string_view text) {
  Call c;
  c.kind = Kind::kText;
  c.colour = 15;
  c.size = 1;
  c.text = text;
  return c;
}

Call PolygonCall(const std::vector<raster::Point>& points) {
  Call c;
  c.kind = Kind::kPolygon;
  c.colour = 15;
  c.fill = 4;
  c.points = points.data();
  c.count = points.size();
  return c;
}

std::vector<raster::Point> Points(size_t n) {
  std::vector<raster::Point> points(n);
  for (size_t i = 0; i < n; ++i) points[i] = raster::Point{static_cast<int>(i), static_cast<int>(i % 7)};
  return points;
}

// The limits count calls, and the bytes of texts and points together, exactly to the last one.
TEST(FrameCacheLog, FitsUpToItsLimitsAndNoFurther) {
  const std::string half(kMaxLoggedBytes / 2, 'x');
  const std::vector<raster::Point> quarter = Points(kMaxLoggedBytes / 4 / kPointBytes);
  struct Case {
    const char* name;
    size_t bars;                 // bars logged first
    bool withText, withPolygon;  // and half the bytes in a text, a quarter in points
    Call next;
    bool fits;
  };
  const std::string all(kMaxLoggedBytes, 'y'), tooMany(kMaxLoggedBytes + 1, 'y');
  const std::string rest(kMaxLoggedBytes / 4, 'z'), restAndOne(kMaxLoggedBytes / 4 + 1, 'z');
  const std::vector<raster::Point> allPoints = Points(kMaxLoggedBytes / kPointBytes);
  const std::vector<raster::Point> onePointMore = Points(kMaxLoggedBytes / kPointBytes + 1);
  const std::vector<raster::Point> restPoints = Points(kMaxLoggedBytes / 4 / kPointBytes);
  const std::vector<raster::Point> restPointsAndOne = Points(kMaxLoggedBytes / 4 / kPointBytes + 1);
  const Case cases[] = {
      {"last call", kMaxCalls - 1, false, false, BarCall(0), true},
      {"a call past the last", kMaxCalls, false, false, BarCall(0), false},
      {"a text of every byte", 0, false, false, TextCall(all), true},
      {"a text one byte over", 0, false, false, TextCall(tooMany), false},
      {"a polygon of every byte", 0, false, false, PolygonCall(allPoints), true},
      {"a polygon one point over", 0, false, false, PolygonCall(onePointMore), false},
      {"a text of the bytes left", 0, true, true, TextCall(rest), true},
      {"a text one byte over what is left", 0, true, true, TextCall(restAndOne), false},
      {"points of the bytes left", 0, true, true, PolygonCall(restPoints), true},
      {"points one over what is left", 0, true, true, PolygonCall(restPointsAndOne), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    for (size_t i = 0; i < c.bars; ++i) log.Add(BarCall(static_cast<int>(i)));
    if (c.withText) log.Add(TextCall(half));
    if (c.withPolygon) log.Add(PolygonCall(quarter));
    EXPECT_EQ(log.Fits(c.next), c.fits);
  }
  CallLog full;
  full.Add(TextCall(all));
  EXPECT_TRUE(full.Fits(BarCall(0))) << "a bar keeps no bytes";
  EXPECT_FALSE(full.Fits(TextCall("a")));
}

// A frame that made fewer calls than the last cuts the log back: its texts and points go with
// the calls, so the limits count only what is kept, and the calls added after read their own.
TEST(FrameCacheLog, TruncateGivesBackTheBytesOfTheCallsItDrops) {
  const std::string big(kMaxLoggedBytes / 2, 'b');
  const std::vector<raster::Point> shape = Points(5), other = Points(3);
  CallLog log;
  log.Add(TextCall("PUNKTY"));
  log.Add(PolygonCall(shape));
  log.Add(TextCall(big));
  log.Add(PolygonCall(Points(kMaxLoggedBytes / 4 / kPointBytes)));
  EXPECT_FALSE(log.Fits(TextCall(big)));
  log.Truncate(2);
  ASSERT_EQ(log.Size(), 2u);
  const std::string rest(kMaxLoggedBytes - 6 - shape.size() * kPointBytes, 'r');
  EXPECT_TRUE(log.Fits(TextCall(rest)));
  log.Add(TextCall("Czas"));
  log.Add(PolygonCall(other));
  EXPECT_TRUE(log.Same(0, TextCall("PUNKTY")));
  EXPECT_TRUE(log.Same(1, PolygonCall(shape)));
  EXPECT_TRUE(log.Same(2, TextCall("Czas")));
  EXPECT_TRUE(log.Same(3, PolygonCall(other)));
  EXPECT_EQ(log.At(2).text, "Czas");
  ASSERT_EQ(log.At(3).count, 3u);
  EXPECT_EQ(log.At(3).points[2].x, other[2].x);
  log.Truncate(9);  // more than it holds: nothing changes
  EXPECT_EQ(log.Size(), 4u);
}

// Each call compared with the third of four logged, so that its text or points lie behind
// another's in the pools.
TEST(FrameCacheLog, SameOnlyForTheSameStateAndTheSamePointsOrText) {
  const std::vector<raster::Point> four = {{100, 100}, {200, 100}, {200, 150}, {100, 150}};
  const std::vector<raster::Point> turned = {{200, 100}, {200, 150}, {100, 150}, {100, 100}};
  const std::vector<raster::Point> three(four.begin(), four.begin() + 3);
  const std::vector<raster::Point> moved = {{100, 100}, {200, 100}, {200, 151}, {100, 150}};
  struct Case {
    const char* name;
    Call logged, compared;
    bool same;
  };
  Call otherColour = TextCall("99"), otherSize = TextCall("99"), otherFill = PolygonCall(four);
  otherColour.colour = 14;
  otherSize.size = 2;
  otherFill.fill = 0;
  Call bar = BarCall(5), wider = BarCall(5);
  wider.a[2] += 1;
  const Case cases[] = {
      {"the same text", TextCall("99"), TextCall("99"), true},
      {"other digits", TextCall("99"), TextCall("98"), false},
      {"a text that begins alike", TextCall("99"), TextCall("9"), false},
      {"a text in another colour", TextCall("99"), otherColour, false},
      {"a text in another size", TextCall("99"), otherSize, false},
      {"the same polygon", PolygonCall(four), PolygonCall(four), true},
      {"its points in another order", PolygonCall(four), PolygonCall(turned), false},
      {"its first points only", PolygonCall(four), PolygonCall(three), false},
      {"one point moved", PolygonCall(four), PolygonCall(moved), false},
      {"the polygon with an empty fill", PolygonCall(four), otherFill, false},
      {"the same bar", bar, BarCall(5), true},
      {"a bar a pixel wider", bar, wider, false},
      {"a bar for a text", TextCall("99"), bar, false},
  };
  const std::vector<raster::Point> before = Points(6);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CallLog log;
    log.Add(TextCall("KORALIMBUS"));
    log.Add(PolygonCall(before));
    log.Add(c.logged);
    log.Add(PolygonCall(four));
    EXPECT_EQ(log.Same(2, c.compared), c.same);
  }
}

}  // namespace
