// yuy2_to_argb_mmx_tables.h: the chroma tables of the MMX YUY2-to-ARGB variant, built at compile time.
#pragma once

#include <cstdint>

#include "yuy2_rows.h"

namespace pixel_mmx {

using namespace pixel_detail;

// The MMX variant works in units of 1/128 of an output level. The luma term 4768 (Y - 16) + 2048 is a
// multiple of 32, so (luma + chroma) >> 12 equals (luma / 32 + floor(chroma / 32)) >> 7 exactly, with
// luma / 32 = 149 Y - 2320. The luma word comes from one 16-bit multiply: (0xFF00 | Y) x 149 wraps to
// 149 Y + kLumaBias, at most 65387. Each colour then takes one saturating subtraction of a word that
// depends on the pair's chroma only, kChromaBias - floor(chroma / 32), which leaves the exact sum, or 0
// where it is negative; >> 7 and the final unsigned narrowing clamp the rest.
constexpr int kLumaStep = kLumaFactor / 32;                       // 149
constexpr int kLumaOffset = (16 * kLumaFactor - kRounding) / 32;  // 2320
constexpr int kLumaBias = (0xFF00 * kLumaStep) % 65536;           // 27392
constexpr int kChromaBias = kLumaBias + kLumaOffset;              // 29712
constexpr int kLevelUnits = 128;                                  // 1 << (12 - 5)

static_assert(kLumaFactor % 32 == 0 && (16 * kLumaFactor - kRounding) % 32 == 0);
static_assert(255 * kLumaStep + kLumaBias <= 0xFFFF);

constexpr int FloorDiv(int value, int divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

constexpr int BlueTerm(int u) {
  return FloorDiv(kBlueFromU * (u - 128), 32);
}
constexpr int RedTerm(int v) {
  return FloorDiv(kRedFromV * (v - 128), 32);
}

// Green's factors are -2 (16 x 50 + 1) and -2 (16 x 104 + 1), so floor(green chroma / 32) is
// -50 dU - 104 dV + floor(-(dU + dV) / 16): a part of U, a part of V and a part of the sum U + V.
constexpr int GreenTermOfU(int u) {
  return -50 * (u - 128);
}
constexpr int GreenTermOfV(int v) {
  return -104 * (v - 128);
}
constexpr int GreenTermOfSum(int sum) {
  return FloorDiv(256 - sum, 16);
}

// Blue's term spans more than 16 bits: for the largest U it would make the subtrahend negative. Those U
// take their term lowered by whole levels, and the levels are added back after the narrowing with
// unsigned byte saturation, which is exact because such a U gives at least that many levels at Y = 0.
constexpr int BlueLift(int u) {
  const int excess = BlueTerm(u) - kChromaBias;
  return excess > 0 ? (excess + kLevelUnits - 1) / kLevelUnits : 0;
}

// One 64-bit register of 16-bit lanes in memory order blue, green, red, alpha.
struct Words {
  uint16_t blue, green, red, alpha;
};

// One 64-bit register of the two pixels' bytes blue, green, red, alpha.
struct Bytes {
  uint8_t b0, g0, r0, a0, b1, g1, r1, a1;
};

template <int kCount, typename Entry>
struct Table {
  alignas(64) Entry entries[kCount];
};

constexpr uint16_t Word(int value) {
  return static_cast<uint16_t>(value & 0xFFFF);
}

// The three tables add up, modulo 2^16, to the subtrahend of every lane; green's bias rides with U.
constexpr Table<256, Words> MakeSubtrahendOfU() {
  Table<256, Words> t{};
  for (int u = 0; u < 256; ++u) {
    t.entries[u] = {Word(kChromaBias - (BlueTerm(u) - kLevelUnits * BlueLift(u))),
                    Word(kChromaBias - GreenTermOfU(u)), 0, 0};
  }
  return t;
}

constexpr Table<256, Words> MakeSubtrahendOfV() {
  Table<256, Words> t{};
  for (int v = 0; v < 256; ++v) t.entries[v] = {0, Word(-GreenTermOfV(v)), Word(kChromaBias - RedTerm(v)), 0};
  return t;
}

constexpr Table<511, Words> MakeSubtrahendOfSum() {
  Table<511, Words> t{};
  for (int sum = 0; sum < 511; ++sum) t.entries[sum] = {0, Word(-GreenTermOfSum(sum)), 0, 0};
  return t;
}

// What is added to the narrowed bytes: blue's lift, and 255 for alpha.
constexpr Table<256, Bytes> MakeLift() {
  Table<256, Bytes> t{};
  for (int u = 0; u < 256; ++u) {
    const auto lift = static_cast<uint8_t>(BlueLift(u));
    t.entries[u] = {lift, 0, 0, 255, lift, 0, 0, 255};
  }
  return t;
}

inline constexpr Table<256, Words> kSubtrahendOfU = MakeSubtrahendOfU();
inline constexpr Table<256, Words> kSubtrahendOfV = MakeSubtrahendOfV();
inline constexpr Table<511, Words> kSubtrahendOfSum = MakeSubtrahendOfSum();
inline constexpr Table<256, Bytes> kLift = MakeLift();

// The conditions the arithmetic relies on, for every chroma pair.
constexpr bool TablesHold() {
  for (int u = 0; u < 256; ++u) {
    const int blue = kChromaBias - (BlueTerm(u) - kLevelUnits * BlueLift(u));
    if (blue < 0 || blue > 0xFFFF) return false;
    // A lifted U gives at least its lift in levels at Y = 0, where blue is lowest.
    if (BlueLift(u) > 0 && BlueLift(u) > FloorDiv(BlueTerm(u) - kLumaOffset, kLevelUnits)) return false;
    for (int v = 0; v < 256; ++v) {
      const int exactGreen = FloorDiv(kGreenFromU * (u - 128) + kGreenFromV * (v - 128), 32);
      if (GreenTermOfU(u) + GreenTermOfV(v) + GreenTermOfSum(u + v) != exactGreen) return false;
      const int green = kChromaBias - exactGreen, red = kChromaBias - RedTerm(v);
      if (green < 0 || green > 0xFFFF || red < 0 || red > 0xFFFF) return false;
    }
  }
  return true;
}
static_assert(TablesHold());

}  // namespace pixel_mmx
