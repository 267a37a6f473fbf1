// yuy2_colour.cpp: the matrix of a colour change, worked out once in floating point, and the
// portable row.
#include "pixel/yuy2_colour.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kBt601Red = 0.299, kBt601Blue = 0.114;
constexpr int kFraction = 14;

using Matrix = double[3][3];

// (Y, Pb, Pr) in 0..1 and -0.5..0.5 to R'G'B'.
void Decoding(double red, double blue, Matrix m) {
  // The three weights sum to 1, so green is what red and blue leave; it is a divisor below and
  // must not be zero.
  const double green = 1 - red - blue;
  const double rFromPr = 2 * (1 - red), bFromPb = 2 * (1 - blue);
  // The middle row solves Y = red R + green G + blue B for G, with R and B already expressed
  // through Pr and Pb.
  const double rows[3][3] = {
      {1, 0, rFromPr}, {1, -blue * bFromPb / green, -red * rFromPr / green}, {1, bFromPb, 0}};
  std::copy(&rows[0][0], &rows[0][0] + 9, &m[0][0]);
}

// R'G'B' to (Y, Pb, Pr).
void Encoding(double red, double blue, Matrix m) {
  const double green = 1 - red - blue;
  const double rows[3][3] = {{red, green, blue},
                             {-red / (2 * (1 - blue)), -green / (2 * (1 - blue)), 0.5},
                             {0.5, -green / (2 * (1 - red)), -blue / (2 * (1 - red))}};
  std::copy(&rows[0][0], &rows[0][0] + 9, &m[0][0]);
}

int32_t Fixed(double value) {
  return static_cast<int32_t>(std::lround(value * (1 << kFraction)));
}

// Adds half before the shift to round, and clamps before adding the offset so that the cast cannot
// wrap: offset 16 holds the value to -16..239, stored as 0..255.
BYTE Held(int32_t fixed, int32_t offset) {
  return static_cast<BYTE>(std::clamp((fixed + (1 << (kFraction - 1))) >> kFraction, -offset, 255 - offset) +
                           offset);
}

}  // namespace

std::optional<Yuy2ColourChange> ColourChangeToBt601Limited(double lumaRed, double lumaBlue, bool fullRange) {
  // The weights are compared exactly; full-range input with the same weights still needs its
  // levels rescaled.
  if (!fullRange && lumaRed == kBt601Red && lumaBlue == kBt601Blue) return std::nullopt;
  Matrix decode, encode, both = {};
  Decoding(lumaRed, lumaBlue, decode);
  Encoding(kBt601Red, kBt601Blue, encode);
  // Decoding is the right-hand factor because it applies to the source colour first.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) both[i][j] += encode[i][k] * decode[k][j];
  // Code values: limited luma spans 219 levels from 16 and chroma 224 about 128; full ones 255.
  const double lumaIn = fullRange ? 255 : 219, chromaIn = fullRange ? 255 : 224;
  Yuy2ColourChange change;
  change.lumaBlack = fullRange ? 0 : 16;
  // Full-range luma with a unit factor gets 219 / 255 in 14 bits, 14071, so 255 becomes 219 + 16 =
  // 235.
  change.lumaFromLuma = Fixed(both[0][0] * 219 / lumaIn);
  change.lumaFromCb = Fixed(both[0][1] * 219 / chromaIn);
  change.lumaFromCr = Fixed(both[0][2] * 219 / chromaIn);
  // Chroma takes no luma term: the encoding's chroma rows each sum to 0, so both[1][0] and
  // both[2][0] vanish apart from rounding.
  change.cbFromCb = Fixed(both[1][1] * 224 / chromaIn);
  change.cbFromCr = Fixed(both[1][2] * 224 / chromaIn);
  change.crFromCb = Fixed(both[2][1] * 224 / chromaIn);
  change.crFromCr = Fixed(both[2][2] * 224 / chromaIn);
  return change;
}

void ChangeYuy2Colours(BYTE* row, size_t pairs, const Yuy2ColourChange& change) {
  for (size_t pair = 0; pair < pairs; ++pair, row += 4) {
    // The row is changed in place, so both chroma bytes are read before either is overwritten;
    // each new one depends on both.
    const int32_t cb = row[1] - 128, cr = row[3] - 128;
    const int32_t lumaFromChroma = change.lumaFromCb * cb + change.lumaFromCr * cr;
    row[0] = Held(change.lumaFromLuma * (row[0] - change.lumaBlack) + lumaFromChroma, 16);
    row[2] = Held(change.lumaFromLuma * (row[2] - change.lumaBlack) + lumaFromChroma, 16);
    row[1] = Held(change.cbFromCb * cb + change.cbFromCr * cr, 128);
    row[3] = Held(change.crFromCb * cb + change.crFromCr * cr, 128);
  }
}
