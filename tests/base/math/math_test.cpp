/*
 * Pins the results of the math types at their edges: ties, saturation, tolerances, shared borders
 * and values that do not fit. The tests are independent and mostly compare one call with a value
 * worked out by hand. Where rounding is the point they compare exactly, with Identical or
 * EXPECT_EQ on floats, since == on vectors and colours forgives small differences. The noise
 * values are pinned numbers, and other code may rest on them.
 */
#include "base/math/decimal.h"
#include "base/math/noise.h"

namespace base {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(Numbers, HalvesRoundToEven) {
  for (auto [value, rounded] : {std::pair{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-3.5, -4}, {2.5000001, 3}}) {
    EXPECT_EQ(RoundToInt64(value), rounded) << value;
  }
  // 0.125 is exact in binary, so this is a true tie between 0.12 and 0.13.
  EXPECT_EQ(RoundHalfEven(0.125, 2), 0.12);
  // Scaling by 10^15 would pass the largest double, about 1.8e308, so the value has to come back
  // as it is.
  EXPECT_EQ(RoundHalfEven(1e300, 15), 1e300);
}

TEST(Numbers, ApproximatelyStopsShortOfItsTolerance) {
  constexpr float kTiny = std::numeric_limits<float>::denorm_min();
  // Near zero the tolerance is 8 of the least floats, and that much apart is already too far.
  EXPECT_TRUE(Approximately(0, 7 * kTiny));
  EXPECT_FALSE(Approximately(0, 8 * kTiny));
  EXPECT_FALSE(Approximately(-4 * kTiny, 4 * kTiny));
  EXPECT_TRUE(Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Approximately(1e6f, 1e6f + 2));
}

TEST(Numbers, CastsAreDefinedForEveryValue) {
  EXPECT_EQ(ToInt64(kNaN), 0);
  // 2^63 is one more than INT64_MAX, so the cast stops at the limit.
  EXPECT_EQ(ToInt64(0x1p63), INT64_MAX);
  EXPECT_EQ(ToInt64(-kInfinity), INT64_MIN);
  EXPECT_EQ(ToInt32(-1.9), -1);
  EXPECT_EQ(CeilToInt32(2147483647.5), INT32_MAX);
  EXPECT_EQ(Truncate<uint8_t>(-3), 0);
}

TEST(Numbers, ArithmeticSaturatesOrThrowsWhereItWouldTrap) {
  EXPECT_EQ(SaturatingAdd(INT64_MAX, 1), INT64_MAX);
  EXPECT_EQ(SaturatingAdd(INT32_MIN, -1), INT32_MIN);
  EXPECT_EQ(SaturatingSubtract(INT64_MIN, 2), INT64_MIN);
  // The exact result, -2^63 - 1, is one below the least int64_t; the next line's, 2^63, is one
  // above the greatest.
  EXPECT_EQ(SaturatingSubtract(int64_t{-2}, INT64_MAX), INT64_MIN);
  EXPECT_EQ(SaturatingSubtract(int64_t{0}, INT64_MIN), INT64_MAX);
  EXPECT_EQ(SaturatingSubtract(int64_t{5}, 7), -2);
  EXPECT_EQ(SaturatingMultiply(INT64_MAX, -2), INT64_MIN);
  EXPECT_EQ(Divide(-7, 2), -3);
  // The quotient of this pair, 2^63, does not fit, so Divide throws for it below. The remainder is
  // simply 0, but a plain % would be undefined here.
  EXPECT_EQ(Remainder(INT64_MIN, -1), 0);
  EXPECT_THROW(Divide(1, 0), ArithmeticError);
  EXPECT_THROW(Divide(INT64_MIN, -1), ArithmeticError);
  EXPECT_THROW(Remainder(1, 0), ArithmeticError);
}

TEST(Decimal, RoundsEachStepToWhatFits) {
  EXPECT_EQ((Decimal(2) / 3 * 3).Ceiling(), 3);   // 0.66...67 times 3
  EXPECT_EQ((Decimal(1) / 3 * 3).Floor(), 0);     // 0.33...33 times 3
  // 0.66...67 times 12 is 8.00...04 with 28 places, 29 digits that exceed 2^96, about 7.9e28. The
  // last place is dropped and exactly 8 is left, while 2.00...01 two lines up still fits and is
  // rounded up to 3.
  EXPECT_EQ((Decimal(2) / 3 * 12).Ceiling(), 8);  // the excess no longer fits into 96 bits
  EXPECT_EQ((Decimal(7) / 100 * 100).Ceiling(), 7);
  EXPECT_EQ((Decimal(-7) / 2).Floor(), -4);
  EXPECT_EQ((Decimal(7) / -2).Ceiling(), -3);
  EXPECT_THROW(Decimal(1) / 0, ArithmeticError);
  EXPECT_THROW(Decimal(INT64_MAX) * INT64_MAX, ArithmeticError);
  // Near the top of the range a whole number has no room for a place, and needs none.
  EXPECT_EQ((Decimal(INT64_MAX) * 1'000'000'000 / 1'000'000'000).Floor(), INT64_MAX);
  // The product fits a Decimal; it is Floor that throws, because the whole number does not fit an
  // int64_t.
  EXPECT_THROW((Decimal(INT64_MAX) * 2).Floor(), ArithmeticError);
}

TEST(Decimal, ATieBeyondTheLastPlaceGoesToTheEvenNeighbour) {
  // Built from two factors, since 2e28 is too large for an integer literal.
  const Decimal twoE28 = Decimal(2'000'000'000'000'000'000) * 10'000'000'000;
  // n / 2e28 is n halves of the last place, 1e-28; times 1e28 it shows how many places it kept.
  for (auto [halves, kept] : {std::pair{1, 0}, {3, 2}, {5, 2}, {7, 4}, {8, 4}}) {
    // Three halves are 1.5 last places and go up to 2; five are 2.5 and go down to 2; eight are
    // exactly 4.
    const Decimal quotient = Decimal(halves) / twoE28;
    EXPECT_EQ((quotient * 10'000'000'000 * 1'000'000'000'000'000'000).Floor(), kept) << halves;
  }
}

TEST(Vec, EqualityAndDirectionHaveATolerance) {
  // The tolerance is 1e-5 and is itself outside: a difference must be smaller to count as equal.
  EXPECT_TRUE((Vec2{0.9e-5f, 0} == Vec2{}));
  EXPECT_FALSE((Vec2{1e-5f, 0} == Vec2{}));
  EXPECT_FALSE((Vec3{kInfinity, 0, 0} == Vec3{kInfinity, 0, 0}));
  EXPECT_FALSE((Rgba{0, 0, 0, 1e-5f} == Rgba{}));
  // A vector as short as the tolerance has no direction and becomes exactly zero; one twice as
  // long is scaled to length 1.
  EXPECT_TRUE(Identical(Vec2{1e-5f, 0}.Normalized(), Vec2{}));
  EXPECT_EQ((Vec2{0, -2e-5f}.Normalized()), (Vec2{0, -1}));
  // 0 and -0 compare equal, so they must hash alike or a hashed lookup would miss.
  EXPECT_EQ(std::hash<Vec2>()({0.f, 1}), std::hash<Vec2>()({-0.f, 1}));
}

TEST(Vec, AnglesRunCounterClockwise) {
  EXPECT_EQ((Vec2{2, 0}.Rotated(90)), (Vec2{0, 2}));
  EXPECT_FLOAT_EQ(SignedAngle({1, 0}, {1, -1}), -45);
  EXPECT_FLOAT_EQ(SignedAngle({1, 0}, {-1, 0}), 180);
  EXPECT_EQ(SignedAngle({1, 0}, {}), 0);
  EXPECT_EQ(AngleBetween(350, 10), 20);
  EXPECT_EQ(AngleBetween(0, 180), 180) << "a half turn is counted forwards";
  EXPECT_EQ(AngleBetween(90, -90), 180);
  EXPECT_EQ(StepTowards(Vec2{}, {3, 4}, 2.5f), (Vec2{1.5f, 2}));
}

TEST(Vec, AVectorAtItsLimitOrAStepOfTheWholeDistanceKeepsItsExactValue) {
  // Scaling even when nothing needs to be cut would therefore change the vector, which Identical
  // would notice.
  const Vec2 far{12, 35};  // 37 long, and 12 / 37 * 37 is not 12 in floats
  EXPECT_TRUE(Identical(far.Limited(37), far));
  EXPECT_TRUE(Identical(StepTowards(Vec2{}, far, 37), far));
  EXPECT_EQ(far.Limited(18.5f), far / 2);
}

TEST(Numbers, AStepThatCoversTheDistanceLandsExactlyOnTheTarget) {
  // from + (to - from) misses `to` by a unit in the last place for each of these.
  for (auto [from, to] : {std::pair{0.3f, 0.1f}, {1.1f, 3.7f}, {0.7f, -0.4f}}) {
    EXPECT_EQ(StepTowards(from, to, std::abs(to - from)), to) << from << " to " << to;
    EXPECT_EQ(StepTowards(from, to, 10), to) << from << " to " << to;
  }
  EXPECT_EQ(StepTowards(1, 3, 0.5f), 1.5f);
  EXPECT_EQ(StepTowards(3, 1, 0.5f), 2.5f);
}

TEST(Rgba, ParsesHtmlColours) {
  // In the short forms each digit is doubled, so f80 gives FF8800, and a missing alpha means FF.
  for (auto [text, hex] : {std::pair{"#f80", "FF8800FF"},
                           {"#f808", "FF880088"},
                           {"#12AbCd", "12ABCDFF"},
                           {"#01020304", "01020304"},
                           {"Orange", "FFA500FF"}}) {
    EXPECT_EQ(Rgba::Parse(text).value().ToHex(), hex);
  }
  for (const char* text : {"", "#", "#12", "#12345", "#ggg", "ff8800", "#0102030405"}) {
    EXPECT_FALSE(Rgba::Parse(text)) << text;
  }
  // Parts are held to 0..1 before they are written: 2 gives FF, -1 gives 00, and 0.5 gives 127.5,
  // rounded to 80 in hex.
  EXPECT_EQ((Rgba{2, -1, 0.5f, 1}.ToHexRgb()), "FF0080");
}

TEST(Rect, TouchingCountsForBoundsOnly) {
  const Rect left{0, 0, 2, 2}, right{2, 0, 2, 2};
  EXPECT_FALSE(left.Overlaps(right));
  EXPECT_FALSE(left.Contains({2, 1}));
  EXPECT_TRUE(left.Intersection({5, 5, 1, 1}).IsEmpty());
  // The second rectangle covers x 1 to 6 and y -1 to 1; within 0 to 2 both ways that leaves x 1 to
  // 2 and y 0 to 1.
  EXPECT_EQ(left.Intersection({1, -1, 5, 2}), (Rect{1, 0, 1, 1}));

  // A new box already holds the origin, so including (2, 2, 0) stretches it from there to a flat
  // square at z = 0. Its faces count as inside, unlike the far edge of a Rect.
  Bounds box;
  box.Include(Vec3{2, 2, 0});
  for (const Vec3 onAFace : {Vec3{2, 1, 0}, Vec3{1, 2, 0}, Vec3{0, 0, 0}})
    EXPECT_TRUE(box.Contains(onAFace)) << testing::PrintToString(onAFace);
  for (const Vec3 outside : {Vec3{3, 1, 0}, Vec3{-1, 1, 0}, Vec3{1, 2.5f, 0}, Vec3{1, 1, -0.5f}})
    EXPECT_FALSE(box.Contains(outside)) << testing::PrintToString(outside);
  EXPECT_TRUE(box.Intersects(Bounds::FromMinMax({2, 0, 0}, {4, 2, 0})));
  EXPECT_TRUE(box.Intersects(Bounds::FromMinMax({0, 2, 0}, {2, 4, 0})));
  EXPECT_FALSE(box.Intersects(Bounds::FromMinMax({0, 0, 1}, {2, 2, 2})));
}

TEST(MathPrinters, ShowEnoughDigitsToTellNearValuesApart) {
  using testing::PrintToString;
  EXPECT_EQ(PrintToString(Vec2{0.1f, 2}), "(0.1, 2)");
  EXPECT_EQ(PrintToString(Vec3{1, -0.5f, std::nextafter(2.f, 3.f)}), "(1, -0.5, 2.0000002)");
  EXPECT_EQ(PrintToString(Vec2i{1, -2}), "(1, -2)");
  EXPECT_EQ(PrintToString(Vec3i{1, 2, 3}), "(1, 2, 3)");
  EXPECT_EQ(PrintToString(Rgba{1, 0.5f, 0, kInfinity}), "RGBA(1, 0.5, 0, inf)");
  EXPECT_EQ(PrintToString(Rect{0, 1, 2, 3.25f}), "Rect(0, 1, 2, 3.25)");
  EXPECT_EQ(PrintToString(Bounds{{1, 2, 3}, {4, 5, 6}}), "Bounds((1, 2, 3), (4, 5, 6))");
}

TEST(Curve, FollowsItsKeysAndTangents) {
  // The slope is (30 - 10) / (5 - 1) = 5, so time 2 gives 15. Outside its keys the curve keeps the
  // value of the nearer end.
  const Curve line = Curve::Linear(1, 10, 5, 30);
  for (auto [time, value] : {std::pair{0.f, 10.f}, {2.f, 15.f}, {4.f, 25.f}, {9.f, 30.f}}) {
    EXPECT_FLOAT_EQ(line.Evaluate(time), value);
  }
  // With flat ends the curve is 3t² - 2t³, and at 0.25 that is 0.1875 - 0.03125.
  EXPECT_FLOAT_EQ(Curve::Smooth(0, 0, 1, 1).Evaluate(0.25f), 0.15625f);
  // The infinite outgoing tangent holds the first key's value right up to the second key.
  const Curve step{{{0, 1, 0, kInfinity}, {1, 2}}};
  EXPECT_EQ(step.Evaluate(0.99f), 1);
  EXPECT_EQ(step.Evaluate(1), 2);
  EXPECT_EQ(Curve().Evaluate(1), 0);
}

TEST(PerlinNoise, IsSmoothBoundedAndTheSameEverywhere) {
  // Both start at the opposite end of the range, so the samples pull them apart.
  float lowest = 1;
  float highest = 0;
  for (int i = 0; i < 4000; ++i) {
    const float x = -300 + i * 0.173f;
    const float y = 50 - i * 0.091f;
    const float value = PerlinNoise(x, y);
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
    EXPECT_NEAR(PerlinNoise(x + 0.001f, y), value, 0.01f) << x << ", " << y;
  }
  EXPECT_GE(lowest, 0);
  EXPECT_LE(highest, 1);
  EXPECT_GT(highest - lowest, 0.5f);
  // At whole points the offset to the corner is zero, which leaves the middle value whatever the
  // slope. Infinity, which lies in no cell, gives the same.
  EXPECT_EQ(PerlinNoise(3, -7), 0.5f);
  EXPECT_EQ(PerlinNoise(kInfinity, 0), 0.5f);
  // Pinned, so that a layout drawn from the noise is the same on every machine and in every version.
  EXPECT_FLOAT_EQ(PerlinNoise(0.3f, 0.7f), 0.344680965f);
  EXPECT_FLOAT_EQ(PerlinNoise(-12.25f, 100000.5f), 0.33190918f);
}

/// Just off a whole point, the noise is about (1 + its slope there dotted with the offset) / 2: a row of points whose
/// corners take each of the eight slopes, pinned, so that no slope can turn without the tiles that rest on it.
TEST(PerlinNoise, EachOfTheEightSlopesShowsNearItsCorner) {
  struct Case {
    float y;
    const char* slope;
    double value;
  };
  // For example, at (0.1, 10.03) the slope x+y gives about (1 + 0.1 + 0.03) / 2 = 0.565, close to
  // the pinned 0.568.
  const Case cases[] = {{10, "x+y", 0.568168777},  {0, "-x+y", 0.465054064}, {4, "x-y", 0.530964575},
                        {15, "-x-y", 0.439428265}, {3, "x", 0.545715690},    {2, "-x", 0.446731017},
                        {1, "y", 0.511130270},     {5, "-y", 0.481278985}};
  for (const Case& each : cases) {
    EXPECT_NEAR(PerlinNoise(0.1f, each.y + 0.03f), each.value, 1e-5)
        << "the corner (0, " << each.y << ") of " << each.slope;
  }
}

}  // namespace
}  // namespace base
