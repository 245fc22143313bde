/*
 * Computes gradient noise over a grid of whole coordinates. PerlinNoise finds the cell that holds
 * the point, Corner hashes each of its four corners to a direction, and Slope turns that into a
 * value at the point. Fade and Mix then blend the four values, first along x and then along y. The
 * table is constant and there is no other state, so a point gives the same value on each call, and
 * the pattern repeats every 256 units.
 */
#include "base/math/noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace base {
namespace {

// A fixed shuffle of 0 to 255, so that the noise never depends on a seed or a generator.
constexpr std::array<uint8_t, 256> kShuffle = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The masks keep both indices inside the table, also when the next corner of cell 255 comes in as
// 256.
int Corner(int x, int y) { return kShuffle[(kShuffle[x & 255] + y) & 255]; }

// Flat at 0 and 1 in its first and second derivatives, so neighbouring cells join without a
// crease. Fade(0.5) = 0.125 * (0.5 * (3 - 15) + 10) = 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

/// The slope of one of eight directions, dotted with the offset from its corner.
float Slope(int hash, float x, float y) {
  switch (hash & 7) {
    case 0:
      return x + y;
    case 1:
      return -x + y;
    case 2:
      return x - y;
    case 3:
      return -x - y;
    case 4:
      return x;
    case 5:
      return -x;
    case 6:
      return y;
    default:
      return -y;
  }
}

float Mix(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

float PerlinNoise(float x, float y) {
  // NaN and infinity belong to no cell, and converting them to int would be undefined.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
  const float floorX = std::floor(x);
  const float floorY = std::floor(y);
  // Wrapping at 256 keeps the corners' hashes defined far from the origin.
  const int cellX = static_cast<int>(std::fmod(floorX, 256.0f) + 256) & 255;
  // fmod keeps the sign, hence the added 256: -1 becomes 255, while 0 becomes 256 and is masked
  // back to 0.
  const int cellY = static_cast<int>(std::fmod(floorY, 256.0f) + 256) & 255;
  const float dx = x - floorX;
  const float dy = y - floorY;
  const float u = Fade(dx);
  const float v = Fade(dy);
  // Each slope takes the offset from its own corner and is zero there. At whole coordinates just
  // the near corner has weight, so the raw value is 0 and the result 0.5.
  const float bottom = Mix(Slope(Corner(cellX, cellY), dx, dy), Slope(Corner(cellX + 1, cellY), dx - 1, dy), u);
  const float top =
      Mix(Slope(Corner(cellX, cellY + 1), dx, dy - 1), Slope(Corner(cellX + 1, cellY + 1), dx - 1, dy - 1), u);
  // The raw value lies within about ±1.
  return std::clamp((Mix(bottom, top, v) + 1) / 2, 0.0f, 1.0f);
}

}  // namespace base
