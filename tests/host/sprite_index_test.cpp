// sprite_index_test.cpp: where a sprite run's tiles go, and the cue times and names of its index.
#include <gtest/gtest.h>

#include "host/cli/sprite_layout.h"
#include "host/cli/webvtt_index.h"

namespace znsshot::cli {
namespace {

// Full sheets, then a last one cut to the rows (and, under a row, the columns) its tiles use.
TEST(SpriteLayout, FillsSheetsRowByRowAndCutsTheLastToItsTiles) {
  // `first` and `last` are the sizes of the first and last sheet. With 101 tiles on 10x10 the
  // second sheet holds one tile and shrinks to 160x90. With 123 it holds 23 tiles in three rows,
  // 1600x270, at full width because its first row is full. Seven tiles do not fill a row, so the
  // width is 7 * 160 = 1120.
  const struct {
    int32_t tiles, columns, rows;
    int32_t sheets;
    PictureSize first, last;
  } cases[] = {
      {100, 10, 10, 1, {1600, 900}, {1600, 900}}, {101, 10, 10, 2, {1600, 900}, {160, 90}},
      {123, 10, 10, 2, {1600, 900}, {1600, 270}}, {7, 10, 10, 1, {1120, 90}, {1120, 90}},
      {15, 4, 2, 2, {640, 180}, {640, 180}},      {5, 1, 1, 5, {160, 90}, {160, 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.tiles) + " tiles on " + std::to_string(c.columns) + "x" +
                 std::to_string(c.rows));
    const SpriteLayout layout{c.tiles, {160, 90}, c.columns, c.rows};
    EXPECT_EQ(layout.Sheets(), c.sheets);
    EXPECT_EQ(layout.SheetSize(0), c.first);
    EXPECT_EQ(layout.SheetSize(c.sheets - 1), c.last);
    int32_t counted = 0;
    for (int32_t sheet = 0; sheet < c.sheets; ++sheet) counted += layout.TilesOn(sheet);
    EXPECT_EQ(counted, c.tiles);
    // Every tile lies inside its sheet, and no two share a place.
    for (int32_t k = 0; k < c.tiles; ++k) {
      const SpriteLayout::Place place = layout.PlaceOf(k);
      const PictureSize sheet = layout.SheetSize(place.sheet);
      EXPECT_LE(place.x + 160, sheet.width) << k;
      EXPECT_LE(place.y + 90, sheet.height) << k;
      // Tile numbers follow reading order: the next tile is on a later sheet, in a lower row, or
      // further right in the same row.
      if (k + 1 < c.tiles) {
        const SpriteLayout::Place next = layout.PlaceOf(k + 1);
        EXPECT_TRUE(next.sheet > place.sheet || next.y > place.y || (next.y == place.y && next.x > place.x))
            << k;
      }
    }
  }
  const SpriteLayout layout{123, {160, 90}, 10, 10};
  // Tile 13 is one full row of 10 plus 3, so x is 3 * 160. Tile 122 is the 22nd after a full sheet
  // of 100, counting from 0, which puts it in row 2.
  EXPECT_EQ(layout.PlaceOf(13).x, 480);
  EXPECT_EQ(layout.PlaceOf(13).y, 90);
  EXPECT_EQ(layout.PlaceOf(122).sheet, 1);
  EXPECT_EQ(layout.PlaceOf(122).y, 180);
}

TEST(WebVttIndex, TimesAreWholeMillisecondsAndTheEndIsRoundedUp) {
  const struct {
    int64_t milliseconds;
    const char* text;
  } times[] = {{0, "00:00:00.000"},         {999, "00:00:00.999"},       {61'001, "00:01:01.001"},
               {3'599'999, "00:59:59.999"}, {7'200'000, "02:00:00.000"}, {360'000'000, "100:00:00.000"}};
  // Hours are not wrapped at a day or held to two digits: 360'000'000 ms is 100 hours.
  for (const auto& t : times) EXPECT_EQ(WebVttTime(t.milliseconds), t.text);
  EXPECT_EQ(CueMilliseconds(0), 0);
  // 10'000 units of 100 ns make a millisecond, and any remainder counts as a whole one: 10'001
  // gives 2.
  EXPECT_EQ(CueMilliseconds(10'000), 1);
  EXPECT_EQ(CueMilliseconds(10'001), 2);
  EXPECT_EQ(CueMilliseconds(100'333'333), 10'034);
}

TEST(WebVttIndex, CuesFollowEachOtherAndTheLastEndsWithTheStream) {
  const SpriteLayout layout{3, {160, 90}, 2, 2};
  // The third cue would run to 4.5 s at a step of 1.5 s, but the stream ends at 40'000'001 units,
  // rounded up to 4.001 s. A bare # in the name would start the fragment early, so it is escaped.
  const std::string text = SpriteIndexText(layout, 15'000'000, 40'000'001, {"a b#1.jpg"});
  EXPECT_EQ(text,
            "WEBVTT\n"
            "\n00:00:00.000 --> 00:00:01.500\na%20b%231.jpg#xywh=0,0,160,90\n"
            "\n00:00:01.500 --> 00:00:03.000\na%20b%231.jpg#xywh=160,0,160,90\n"
            "\n00:00:03.000 --> 00:00:04.001\na%20b%231.jpg#xywh=0,90,160,90\n");
}

TEST(WebVttIndex, SheetsAreNamedAfterTheIndexBesideIt) {
  EXPECT_EQ(SpriteSheetFileName("thumbs.vtt", 0, ".jpg"), "thumbs-1.jpg");
  // Sheets are counted from 0 but named from 1, and the extension is dropped whatever its case.
  EXPECT_EQ(SpriteSheetFileName("web/clip.v1/t.VTT", 11, ".png"), "web/clip.v1/t-12.png");
  // The dot belongs to the folder, so it must not be taken for an extension.
  EXPECT_EQ(SpriteSheetFileName("web.v1/thumbs", 0, ".jpg"), "web.v1/thumbs-1.jpg");
  EXPECT_EQ(UrlPathSegment("clip-1.jpg"), "clip-1.jpg");
  EXPECT_EQ(UrlPathSegment("été 100%?.jpg"), "%C3%A9t%C3%A9%20100%25%3F.jpg");
}

}  // namespace
}  // namespace znsshot::cli
