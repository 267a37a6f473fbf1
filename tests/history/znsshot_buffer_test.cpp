// znsshot_buffer_test.cpp: one stored frame: its times, storage, failures and conversion.
#include "history/znsshot_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame_fixtures.h"
#include "log/dump_message.h"
#include "pixel/picture_repack.h"
#include "pixel/snapshot_picture.h"
#include "support/allocation_hook.h"
#include "support/debug_capture.h"
#include "test_sample.h"

namespace {

using std::nullopt;

// Fixture with one ZNSShotBuffer and the debug capture its log lines are checked against. The
// tests feed samples through store() and read the result back with times() and convert(), so they
// see only what the buffer itself keeps.
class BufferTest : public ::testing::Test {
 protected:
  // The flag is a global switch, turned off again in the destructor so later tests start with
  // messages off. This body runs after the members are built, so the fixture sets the flag too
  // late to affect m_buffer's construction.
  BufferTest() { g_bDumpMsg = TRUE; }
  ~BufferTest() override { g_bDumpMsg = FALSE; }

  // The sample and its bytes die when this returns. Whatever a test reads from m_buffer afterwards
  // must therefore come from the buffer's own copy, not from the sample's memory.
  HRESULT store(std::vector<BYTE> bytes, std::optional<REFERENCE_TIME> start,
                std::optional<REFERENCE_TIME> stop, REFERENCE_TIME segment = 0) {
    FrameSample sample(std::move(bytes), start, stop);
    return m_buffer.setBuffer(sample.get(), segment);
  }
  // Both values start at -99, which no test expects, so a getTime() that returned S_OK without
  // writing them would be noticed.
  std::pair<REFERENCE_TIME, REFERENCE_TIME> times() const {
    REFERENCE_TIME start = -99, end = -99;
    EXPECT_EQ(m_buffer.getTime(&start, &end), S_OK);
    return {start, end};
  }
  // The output is filled with a non-zero byte first, so a zero in the result was written by the
  // conversion and a skipped byte shows as 0xAB. The format passed in, not the stored frame,
  // decides the size of the output.
  std::vector<BYTE> convert(LONG width, LONG height, BYTE fill = 0xAB) {
    std::vector<BYTE> argb(static_cast<size_t>(width * height * 4), fill);
    const BITMAPINFOHEADER format = FrameFormat(width, height);
    EXPECT_EQ(m_buffer.copyToARGB(argb.data(), &format), S_OK);
    return argb;
  }

  // Declared before the buffer, so it is built first and destroyed last.
  DebugCapture m_capture;
  ZNSShotBuffer m_buffer;
};

// isReady() and holdsFrame() are separate states: both are false here, while invalidate() clears
// only the first.
TEST_F(BufferTest, StartsEmptyWithZeroTimes) {
  EXPECT_FALSE(m_buffer.isReady());
  EXPECT_FALSE(m_buffer.holdsFrame());
  EXPECT_EQ(times(), std::make_pair(REFERENCE_TIME{0}, REFERENCE_TIME{0}));
}

// The expected difference is start minus t, so it is negative once t has passed the start: 100 -
// 139 = -39.
struct MatchCase {
  const char* name;
  REFERENCE_TIME start, stop, t;
  BOOL matches;
  REFERENCE_TIME difference;
};

// A time matches when start <= t < stop, or when t equals start whatever the stop is. With start
// 100 and stop 90, 100 matches and 95 does not. In the last two rows the subtraction leaves the
// 64-bit range: 100 - INT64_MIN wraps to INT64_MIN + 100.
TEST_F(BufferTest, MatchTimeIsHalfOpenAndAlwaysHoldsItsStart) {
  const MatchCase cases[] = {
      {"start", 100, 140, 100, TRUE, 0},
      {"inside", 100, 140, 139, TRUE, -39},
      {"end", 100, 140, 140, FALSE, -40},
      {"after end", 100, 140, 500, FALSE, -400},
      {"start - 1", 100, 140, 99, FALSE, 1},
      {"zero length at start", 100, 100, 100, TRUE, 0},
      {"zero length after", 100, 100, 101, FALSE, -1},
      {"zero length before", 100, 100, 99, FALSE, 1},
      {"reversed interval at start", 100, 90, 100, TRUE, 0},
      {"reversed interval inside", 100, 90, 95, FALSE, 5},
      // Host times may lie anywhere in the range: the difference wraps as 64-bit numbers do.
      {"difference wraps below", 100, 140, INT64_MIN, FALSE, INT64_MIN + 100},
      {"difference wraps above", -100, 140, INT64_MAX, FALSE, INT64_MAX - 98},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(store(UniformFrame(2, 1, 16), c.start, c.stop), S_OK);
    // No case expects 12345, so the check below also proves that the difference is written when
    // the time does not match.
    REFERENCE_TIME difference = 12345;
    EXPECT_EQ(m_buffer.matchTime(c.t, difference), c.matches);
    EXPECT_EQ(difference, c.difference);
  }
}

// Stored times are the sample's times plus the segment start, as in 0 + 100 and 40 + 100. A sample
// without times adds nothing: the buffer keeps the times it had, and the log shows -1 for both
// sample times.
struct TimesCase {
  const char* name;
  std::optional<REFERENCE_TIME> previousStart, previousStop;  // a frame stored before, if any
  std::optional<REFERENCE_TIME> start, stop;
  REFERENCE_TIME segment;
  REFERENCE_TIME storedStart, storedEnd;
  const char* line;
};

TEST_F(BufferTest, StoresSampleTimesPlusSegmentStart) {
  const TimesCase cases[] = {
      {"segment start", nullopt, nullopt, 0, 40, 100, 100, 140,
       "[ZNSShotBuffer][setBuffer] OUT, segment:100, start:0, end:40, start_new:100, end_new:140, dur:40\n"},
      {"start without stop", nullopt, nullopt, 50, nullopt, 0, 50, 51,
       "[ZNSShotBuffer][setBuffer] OUT, segment:0, start:50, end:51, start_new:50, end_new:51, dur:1\n"},
      {"no times, new buffer", nullopt, nullopt, nullopt, nullopt, 7, 0, 0,
       "[ZNSShotBuffer][setBuffer] OUT, segment:7, start:-1, end:-1, start_new:0, end_new:0, dur:0\n"},
      {"no times keep the previous ones", 10, 20, nullopt, nullopt, 0, 10, 20,
       "[ZNSShotBuffer][setBuffer] OUT, segment:0, start:-1, end:-1, start_new:10, end_new:20, dur:10\n"},
      {"64-bit times", nullopt, nullopt, 5000000000LL, 5000400000LL, 10000000000LL, 15000000000LL,
       15000400000LL,
       "[ZNSShotBuffer][setBuffer] OUT, segment:10000000000, start:5000000000, end:5000400000, "
       "start_new:15000000000, end_new:15000400000, dur:400000\n"},
      {"sums wrap", nullopt, nullopt, 1, 2, INT64_MAX, INT64_MIN, INT64_MIN + 1,
       "[ZNSShotBuffer][setBuffer] OUT, segment:9223372036854775807, start:1, end:2, "
       "start_new:-9223372036854775808, end_new:-9223372036854775807, dur:1\n"},
      {"duration wraps", nullopt, nullopt, INT64_MIN, INT64_MAX, 0, INT64_MIN, INT64_MAX,
       "[ZNSShotBuffer][setBuffer] OUT, segment:0, start:-9223372036854775808, end:9223372036854775807, "
       "start_new:-9223372036854775808, end_new:9223372036854775807, dur:-1\n"},
  };
  for (const TimesCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own buffer because a sample without times keeps the previous ones. With
    // a shared buffer the "no times, new buffer" case would find 50 and 51 from the case before it
    // instead of 0 and 0.
    ZNSShotBuffer fresh;
    if (c.previousStart) {
      FrameSample previous(UniformFrame(2, 1, 16), c.previousStart, c.previousStop);
      ASSERT_EQ(fresh.setBuffer(previous.get(), 0), S_OK);
    }
    // Drops the line logged by the earlier store, since the whole capture must equal a single line
    // at the end.
    m_capture.clear();
    FrameSample sample(UniformFrame(2, 1, 235), c.start, c.stop);
    EXPECT_EQ(fresh.setBuffer(sample.get(), c.segment), S_OK);
    EXPECT_TRUE(fresh.isReady());
    REFERENCE_TIME start = -99, end = -99;
    fresh.getTime(&start, &end);
    EXPECT_EQ(start, c.storedStart);
    EXPECT_EQ(end, c.storedEnd);
    EXPECT_EQ(m_capture.messages(), std::vector<std::string>{c.line});
  }
}

// bufferSize() is the storage held and dataLength() the bytes in use. 1000 bytes after 2000 leave
// the storage at 2000, and 3000 then grow it to exactly 3000, with no spare room.
TEST_F(BufferTest, StorageGrowsForLargerFramesAndIsReusedForSmallerOnes) {
  ASSERT_EQ(m_buffer.copyData(UniformFrame(1000, 1, 16).data(), 2000), S_OK);
  EXPECT_EQ(m_buffer.bufferSize(), 2000);
  ASSERT_EQ(m_buffer.copyData(UniformFrame(500, 1, 16).data(), 1000), S_OK);
  EXPECT_EQ(m_buffer.dataLength(), 1000);
  EXPECT_EQ(m_buffer.bufferSize(), 2000);
  ASSERT_EQ(m_buffer.copyData(UniformFrame(1500, 1, 16).data(), 3000), S_OK);
  EXPECT_EQ(m_buffer.dataLength(), 3000);
  EXPECT_EQ(m_buffer.bufferSize(), 3000);
  EXPECT_TRUE(m_buffer.isReady());
}

// Each of these leaves a ready frame exactly as it was.
TEST_F(BufferTest, RefusedSamplesLeaveTheFrameAlone) {
  // The kept frame is white with times 0 to 40, while the refused samples are black with times 80
  // to 120. If any byte or time leaked in from one of them, the checks in the loop would differ.
  const std::vector<BYTE> white = UniformFrame(2, 1, 235);
  ASSERT_EQ(store(white, 0, 40), S_OK);

  std::vector<BYTE> bytes = UniformFrame(2, 1, 16);
  RefusingSample noPointer(bytes.data(), 4, E_POINTER, 4);
  RefusingSample negativeLength(bytes.data(), 4, S_OK, -4);
  FrameSample empty(UniformFrame(2, 1, 16), 80, 120);
  ASSERT_EQ(empty.sample().SetActualDataLength(0), S_OK);

  struct Case {
    const char* name;
    IMediaSample* sample;
    HRESULT result;
    std::vector<std::string> lines;
  };
  // The result alone does not tell whether a frame was stored: an empty or negative length returns
  // S_OK and leaves only a log line, while a null sample fails without logging.
  const Case cases[] = {
      {"null sample", nullptr, E_FAIL, {}},
      {"no data pointer",
       &noPointer,
       E_POINTER,
       {"[ZNSShotBuffer][setBuffer] OUT, error GetPointer FAILED!!\n"}},
      {"empty sample",
       empty.get(),
       S_OK,
       {"[ZNSShotBuffer][setBuffer] OUT, error GetActualDataLength <= 0!!\n"}},
      {"negative length",
       &negativeLength,
       S_OK,
       {"[ZNSShotBuffer][setBuffer] OUT, error GetActualDataLength <= 0!!\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_capture.clear();
    EXPECT_EQ(m_buffer.setBuffer(c.sample, 0), c.result);
    EXPECT_EQ(m_capture.messages(), c.lines);
    EXPECT_TRUE(m_buffer.isReady());
    EXPECT_EQ(times(), std::make_pair(REFERENCE_TIME{0}, REFERENCE_TIME{40}));
    EXPECT_EQ(convert(2, 1), ConvertedPixels(white, 2, 1));
  }
}

// A sample that reports more bytes than its buffer holds gives only its buffer; the rows it lacks
// convert to black.
TEST_F(BufferTest, ReadsNoMoreThanTheSampleBufferHolds) {
  std::vector<BYTE> firstRow = UniformFrame(2, 1, 235);  // exactly the sample's 4 bytes
  RefusingSample overstated(firstRow.data(), 4, S_OK, 8);
  ASSERT_EQ(m_buffer.setBuffer(&overstated, 0), S_OK);
  std::vector<BYTE> expected = ConvertedPixels(firstRow, 2, 1);
  // The missing row is zero in all four channels, alpha included, unlike a converted black pixel,
  // which is 0, 0, 0, 255.
  expected.resize(2 * 2 * 4, 0);
  EXPECT_EQ(convert(2, 2), expected);
}

// After invalidate() the buffer is no longer ready, yet it still converts to the full frame.
// Conversion therefore depends on the bytes held and not on isReady(), and callers that want only
// current frames must check isReady() themselves.
TEST_F(BufferTest, InvalidateKeepsBytesAndTimes) {
  const std::vector<BYTE> white = UniformFrame(2, 2, 235);
  ASSERT_EQ(store(white, 40, 80), S_OK);
  EXPECT_EQ(m_buffer.invalidate(), S_OK);
  EXPECT_FALSE(m_buffer.isReady());
  EXPECT_TRUE(m_buffer.holdsFrame());
  EXPECT_EQ(times(), std::make_pair(REFERENCE_TIME{40}, REFERENCE_TIME{80}));
  EXPECT_EQ(convert(2, 2), ConvertedPixels(white, 2, 2));
}

TEST_F(BufferTest, ConvertsRowsInStoredOrder) {
  // Row 0 black, row 1 white, two pixels each: row order survives the conversion.
  std::vector<BYTE> frame = UniformFrame(2, 1, 16);
  const std::vector<BYTE> white = UniformFrame(2, 1, 235);
  frame.insert(frame.end(), white.begin(), white.end());
  ASSERT_EQ(store(frame, 0, 40), S_OK);
  // Written out as literals so that the row order and the range expansion, 16 to 0 and 235 to 255
  // with alpha 255, are checked independently of ConvertedPixels.
  const std::vector<BYTE> expected = {0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  EXPECT_EQ(convert(2, 2), expected);
}

// The stored frame is smaller than the format asked for (the input format grew after it was
// stored): only its whole rows are converted, the rest is zero, and nothing past its bytes is
// read (the storage is exactly the frame's size, so an over-read shows under AddressSanitizer).
TEST_F(BufferTest, FrameSmallerThanTheFormatIsNeverReadPastItsBytes) {
  const std::vector<BYTE> stored = UniformFrame(4, 2, 235);  // 4 x 2 pixels, 16 bytes
  ASSERT_EQ(store(stored, 0, 40), S_OK);
  // If storage were ever rounded up, an over-read would land in the spare bytes and go unseen, so
  // the test stops here when the size is not exact.
  ASSERT_EQ(m_buffer.bufferSize(), 16);

  struct Case {
    const char* name;
    LONG width, height;
    // Whole rows available at the format's own width, two bytes per pixel, capped at its height.
    // For width 8 a row takes 16 bytes, so both stored rows of 4 pixels are read as one; for width
    // 16 it takes 32, and none fits.
    LONG convertedRows;
  };
  const Case cases[] = {
      {"taller", 4, 5, 2},
      {"wider: one whole row fits", 8, 2, 1},
      {"much wider: no whole row", 16, 1, 0},
      {"same size", 4, 2, 2},
      {"smaller", 2, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BYTE> argb = convert(c.width, c.height);
    // Splits the output at the last converted row. For 4 x 5 the first 32 bytes must be converted
    // pixels and the other 48 zero.
    const size_t converted = static_cast<size_t>(c.convertedRows * c.width * 4);
    const std::vector<BYTE> rows(stored.begin(), stored.begin() + c.convertedRows * c.width * 2);
    EXPECT_EQ(std::vector<BYTE>(argb.begin(), argb.begin() + converted),
              ConvertedPixels(rows, c.width, c.convertedRows));
    EXPECT_EQ(std::vector<BYTE>(argb.begin() + converted, argb.end()),
              std::vector<BYTE>(argb.size() - converted, 0));
  }
}

// The work-buffer form is the 32-bit frame packed bottom row first, down to the zero rows of a frame
// smaller than the format, in every stored row the picture reads and in no other; an odd width is refused
// with nothing written.
TEST_F(BufferTest, WorkBufferIsTheARGBFramePackedBottomRowFirst) {
  std::vector<BYTE> stored(6 * 2 * 3);  // 6 x 3 pixels, every byte different
  // The multiplier is odd, so the values do not repeat within 256 bytes, and a swapped or shifted
  // byte changes the result.
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<BYTE>(i * 37 + 11);
  ASSERT_EQ(store(stored, 0, 40), S_OK);

  struct Case {
    const char* name;
    LONG width, height, pictureWidth, pictureHeight;
    HRESULT result;
  };
  const Case cases[] = {
      {"same size", 6, 3, 6, 3, S_OK},
      {"taller", 6, 5, 6, 5, S_OK},
      {"wider: one whole row fits", 12, 2, 12, 2, S_OK},
      {"no whole row", 40, 1, 40, 1, S_OK},
      {"smaller", 4, 2, 4, 2, S_OK},
      {"picture a sixth as tall: rows 0, 1, 3, 4, 6, 7, 9, 10", 6, 12, 3, 2, S_OK},
      {"picture an eighth as tall, stored rows among the read ones", 2, 16, 1, 2, S_OK},
      {"odd width", 5, 3, 5, 3, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BITMAPINFOHEADER format = FrameFormat(c.width, c.height);
    std::vector<BYTE> work(static_cast<size_t>(c.width * c.height * 3), 0xAB);
    ASSERT_EQ(m_buffer.copyToWorkBuffer(work.data(), &format, c.pictureWidth, c.pictureHeight), c.result);
    // Starts as the untouched fill, which is also the full expectation for a refused width.
    std::vector<BYTE> expected(work.size(), 0xAB);
    if (c.result == S_OK) {
      ASSERT_EQ(RepackARGBToBGR24(convert(c.width, c.height).data(), c.width, c.height, RowOrder::kReversed,
                                  expected.data()),
                S_OK);
      const size_t rowBytes = static_cast<size_t>(c.width) * 3;
      // Rows are packed bottom first, so the stored rows end up last in the work buffer and the
      // missing ones first. For 6 x 5, the 36 bytes hold 36 / 12 = 3 rows, so work rows 0 and 1
      // are the zero rows and stored rows start at 2. When no row fits, this equals the height and
      // the loop does not run.
      const LONG firstStored = std::max<LONG>(0, c.height - static_cast<LONG>(stored.size()) / (c.width * 2));
      for (LONG y = firstStored; y < c.height; ++y) {
        // Only stored rows that the picture does not read go back to the fill. The zero rows lie
        // before firstStored, so they are expected to be written whether or not the picture reads
        // them.
        if (!PictureReadsWorkRow(c.width, c.height, c.pictureWidth, c.pictureHeight, y))
          std::fill_n(expected.begin() + static_cast<ptrdiff_t>(rowBytes * y), rowBytes, BYTE{0xAB});
      }
    }
    EXPECT_EQ(work, expected);
  }
}

// The picture made straight from the stored frame is the picture of that work buffer, a frame
// shorter than its format included; an odd width is refused with nothing written.
TEST_F(BufferTest, PictureIsThatOfTheWorkBuffer) {
  std::vector<BYTE> stored(8 * 2 * 5);  // 8 x 5 pixels
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<BYTE>(i * 151 + 7);
  ASSERT_EQ(store(stored, 0, 40), S_OK);
  struct Case {
    LONG width, height, pictureWidth, pictureHeight;
    HRESULT result;
  };
  // The 80 stored bytes give 5 rows at width 8 and 10 at width 4, so the 8 x 9 and 4 x 12 formats
  // end in missing rows. The 19 x 11 picture covers enlarging.
  const Case cases[] = {
      {8, 5, 8, 5, S_OK}, {8, 5, 4, 2, S_OK}, {8, 9, 3, 7, S_OK}, {8, 5, 19, 11, S_OK}, {4, 12, 2, 2, S_OK},
      {7, 5, 4, 2, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " -> " << c.pictureWidth << "x"
                                    << c.pictureHeight);
    const BITMAPINFOHEADER format = FrameFormat(c.width, c.height);
    std::vector<BYTE> picture(static_cast<size_t>(c.pictureWidth * c.pictureHeight * 3), 0xAB);
    ASSERT_EQ(m_buffer.makePicture(picture.data(), &format, c.pictureWidth, c.pictureHeight), c.result);
    std::vector<BYTE> expected(picture.size(), 0xAB);
    if (c.result == S_OK) {
      std::vector<BYTE> work(static_cast<size_t>(c.width * c.height * 3));
      // Asks for a picture of the frame's own size, not the case's picture size, so the expected
      // picture does not depend on which rows are left out for a smaller one.
      ASSERT_EQ(m_buffer.copyToWorkBuffer(work.data(), &format, c.width, c.height), S_OK);
      ASSERT_EQ(MakeBGR24Picture(work.data(), c.width, c.height, expected.data(), c.pictureWidth, c.pictureHeight),
                S_OK);
    }
    EXPECT_EQ(picture, expected);
  }
}

// Converting a buffer that never held a frame succeeds and overwrites the whole output with zeros.
TEST_F(BufferTest, EmptyBufferConvertsToZero) {
  EXPECT_EQ(convert(2, 2), std::vector<BYTE>(16, 0));
}

// When larger storage cannot be had, the old storage is already gone: the buffer must then hold
// no frame, so it is neither offered nor converted from released memory.
TEST_F(BufferTest, FailedGrowthLeavesNoFrame) {
  ASSERT_EQ(store(UniformFrame(2, 1, 235), 0, 40), S_OK);
  m_capture.clear();
  // Built before the failure is armed, because its own bytes are also an 8-byte allocation and
  // could take the failure meant for the buffer.
  FrameSample larger(UniformFrame(4, 1, 16), 40, 80);
  {
    // The 4 x 1 frame needs 8 bytes and the buffer has 4, so the store has to allocate.
    ScopedAllocationFailure failure(8);
    EXPECT_EQ(m_buffer.setBuffer(larger.get(), 0), E_OUTOFMEMORY);
    EXPECT_TRUE(failure.triggered());
  }
  // The failed store still logs its closing line with the new times, after the allocation error,
  // so that line is no proof that a frame was stored.
  EXPECT_EQ(m_capture.messages(),
            (std::vector<std::string>{"[ZNSShotBuffer][allocateBuffer] size:8, E_OUTOFMEMORY.\n",
                                      "[ZNSShotBuffer][setBuffer] OUT, segment:0, start:40, end:80, "
                                      "start_new:40, end_new:80, dur:40\n"}));
  EXPECT_FALSE(m_buffer.isReady());
  // Unlike after invalidate(), this is false as well, because the old bytes are gone.
  EXPECT_FALSE(m_buffer.holdsFrame());
  EXPECT_EQ(m_buffer.bufferSize(), 0);
  EXPECT_EQ(m_buffer.dataLength(), 0);
  EXPECT_EQ(convert(2, 1), std::vector<BYTE>(8, 0));

  // The next frame is stored normally.
  const std::vector<BYTE> next = UniformFrame(4, 1, 235);
  EXPECT_EQ(store(next, 80, 120), S_OK);
  EXPECT_TRUE(m_buffer.isReady());
  EXPECT_EQ(convert(4, 1), ConvertedPixels(next, 4, 1));
}

}  // namespace
