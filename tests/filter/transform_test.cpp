// transform_test.cpp: the per-sample path: the pass-through copy with its properties, UYVY in as
// YUY2 out, media times, the gap measurement, and what is captured when.
#include <gtest/gtest.h>

#include <future>
#include <limits>

#include "filter_graph.h"
#include "log/dump_message.h"
#include "support/expected_picture.h"

namespace znsshot::test {
namespace {

constexpr LONG kWidth = 16;
constexpr LONG kHeight = 8;

TEST(TransformTest, PassesTheFrameOnWithItsTimesAndTheTypeSampleSize) {
  FilterGraph graph;
  graph.Start(Yuy2Type(kWidth, kHeight));
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 1);
  ASSERT_EQ(graph.source()->Push(frame, 1000, 2000), S_OK);
  // Even a short sample leaves with the output type's sample size.
  ASSERT_EQ(graph.source()->Push(frame, SampleOptions{true, 2000, 3000, nullptr, 100}), S_OK);
  const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].bytes, frame);
  EXPECT_EQ(received[0].timeResult, S_OK);
  EXPECT_EQ(received[0].start, 1000);
  EXPECT_EQ(received[0].stop, 2000);
  EXPECT_TRUE(received[0].sync);
  EXPECT_EQ(received[1].bytes.size(), frame.size());
  EXPECT_EQ(received[1].start, 2000);
}

// An upstream type of variable-size samples declares no length: each output sample is as long as
// the rows copied into it.
TEST(TransformTest, VariableSizeSamplesLeaveWithTheLengthCopied) {
  struct Case {
    const char* name;
    LONG pushedLength;
    size_t receivedLength;
  };
  const LONG rowBytes = kWidth * 2;
  for (const Case& c : {Case{"WholeFrame", -1, size_t{rowBytes} * kHeight},
                        Case{"ThreeRowsAndABit", rowBytes * 3 + 4, size_t{rowBytes} * 3}}) {
    SCOPED_TRACE(c.name);
    FilterGraph graph;
    CMediaType type = Yuy2Type(kWidth, kHeight);
    type.SetVariableSize();
    type.lSampleSize = 1;
    graph.source()->Pin()->m_buffers.cbBuffer = rowBytes * kHeight;
    graph.Start(type);
    const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 4);
    ASSERT_EQ(graph.source()->Push(frame, SampleOptions{true, 0, 1000, nullptr, c.pushedLength}), S_OK);
    const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, std::vector<BYTE>(frame.begin(), frame.begin() + c.receivedLength));
  }
}

TEST(TransformTest, UyvyArrivingThroughAFormatChangeLeavesInYuy2ByteOrder) {
  FilterGraph graph;
  graph.Start(Yuy2Type(kWidth, kHeight));
  CMediaType uyvy = Yuy2Type(kWidth, kHeight);
  reinterpret_cast<VIDEOINFOHEADER*>(uyvy.Format())->bmiHeader.biCompression = kFourccUYVY;
  const std::vector<BYTE> frame = Yuy2Frame(kWidth, kHeight, 2);
  ASSERT_EQ(graph.source()->Push(frame, SampleOptions{true, 0, 1000, &uyvy}), S_OK);
  std::vector<BYTE> swapped(frame.size());
  for (size_t i = 0; i < frame.size(); i += 4) {
    swapped[i] = frame[i + 1];
    swapped[i + 1] = frame[i];
    swapped[i + 2] = frame[i + 3];
    swapped[i + 3] = frame[i + 2];
  }
  const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bytes, swapped);
}

// With a series running, the keep-buffer option copies only what a request asks for: one sample a
// request, the sample after it.
TEST(TransformTest, KeepBufferWithASeriesCopiesOneSampleARequest) {
  FilterGraph graph;
  graph.Start(Yuy2Type(kWidth, kHeight));
  IZNSShot4* shot = graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  auto ignore = [](BITMAP*, REFERENCE_TIME, DWORD) {};
  ASSERT_EQ(shot->SnapShotContinue(ignore, 1000000000, 1, 1000, 0, kWidth, kHeight), S_OK);
  std::vector<BYTE> pixels(kWidth * kHeight * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  auto snapShot = [&] { return graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, kWidth, kHeight); };
  const std::vector<BYTE> first = Yuy2Frame(kWidth, kHeight, 7);
  ASSERT_EQ(graph.source()->Push(first, 1000, 2000), S_OK);
  EXPECT_EQ(snapShot(), E_FAIL);  // nothing kept yet; the request stays pending
  const std::vector<BYTE> answer = Yuy2Frame(kWidth, kHeight, 8);
  ASSERT_EQ(graph.source()->Push(answer, 2000, 3000), S_OK);
  ASSERT_EQ(graph.source()->Push(Yuy2Frame(kWidth, kHeight, 9), 3000, 4000), S_OK);
  ASSERT_EQ(snapShot(), S_OK);
  EXPECT_EQ(pixels, ExpectedPicture(answer, kWidth, kHeight, kWidth, kHeight, 3));
  ASSERT_EQ(shot->AbortSnapShotContinue(), S_OK);
}

class LoggedTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_bDumpMsg = TRUE;
    m_graph.Start(Yuy2Type(kWidth, kHeight));
  }
  void TearDown() override { g_bDumpMsg = FALSE; }
  IZNSShotSetting* settings() { return m_graph.As<IZNSShotSetting>(IID_IZNSShotSetting); }
  DebugCapture m_capture;
  FilterGraph m_graph;
  const std::vector<BYTE> m_frame = Yuy2Frame(kWidth, kHeight, 3);
};

TEST_F(LoggedTransformTest, MediaTimesAddTheSegmentStartAndTheFrameDuration) {
  struct Case {
    REFERENCE_TIME duration;
    const char* stopLine;
  };
  for (Case c : {Case{400000, "[ZNSShot][Transform] Stop time : 406000 \n"},
                 Case{0, "[ZNSShot][Transform] Stop time : 7000 \n"}}) {
    SCOPED_TRACE(c.duration);
    ASSERT_EQ(settings()->SetConfig(0, &c.duration), S_OK);
    ASSERT_EQ(m_graph.source()->Pin()->DeliverNewSegment(5000, 900000, 1.0), S_OK);
    m_capture.clear();
    ASSERT_EQ(m_graph.source()->Push(m_frame, 1000, 2000), S_OK);
    EXPECT_NE(m_capture.text().find("[ZNSShot][Transform] Current time : 6000 \n"), std::string::npos);
    EXPECT_NE(m_capture.text().find(c.stopLine), std::string::npos);
  }
}

TEST_F(LoggedTransformTest, MediaTimesWrapAtTheEndsOfTheRange) {
  // Segment start 2^63 - 501: each sum and difference below lies beyond the 64-bit range.
  constexpr REFERENCE_TIME kSegmentStart = std::numeric_limits<REFERENCE_TIME>::max() - 500;
  BOOL on = TRUE;
  ASSERT_EQ(settings()->SetConfig(1, &on), S_OK);
  ASSERT_EQ(m_graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Pin()->DeliverNewSegment(kSegmentStart, 0, 1.0), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_frame, -1000, 0), S_OK);
  ASSERT_EQ(m_graph.source()->Push(m_frame, 1000, 2000), S_OK);
  const std::string text = m_capture.text();
  for (const char* line : {"[ZNSShot][GetBufferFromSample] GetBufferFromSample() Buffer time : "
                           "-9223372036854775309 \n",
                           "[ZNSShot][Transform] Current time : -9223372036854775309 \n",
                           "[ZNSShot][Transform] Stop time : -9223372036854774309 \n",
                           "[ZNSShot][Transform] Frame Duration time : 1000 \n",
                           "[ZNSShot][Transform] will push duration [2000] into vector \n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line;
  }
  REFERENCE_TIME mean = 0;
  ASSERT_EQ(settings()->GetConfig(1, &mean), S_OK);
  EXPECT_EQ(mean, 2000);
}

TEST_F(LoggedTransformTest, GapMeasurementKeepsTheFirstThirtyPositiveGaps) {
  struct Step {
    bool newSegment;
    REFERENCE_TIME start;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    REFERENCE_TIME mean;
  };
  std::vector<Step> capped;
  for (int i = 1; i <= 31; ++i) capped.push_back({false, i * 1000});
  capped.push_back({false, 1000000});
  const Case cases[] = {
      {"steady", {{false, 1000}, {false, 3000}, {false, 6000}}, 2500},
      {"equal and decreasing", {{false, 1000}, {false, 1000}, {false, 500}, {false, 2500}}, 2000},
      {"previous at time 0", {{false, 0}, {false, 5000}, {false, 6000}}, 1000},
      {"new segment", {{false, 1000}, {false, 2000}, {true, 100000}, {false, 500}}, 750},
      {"thirty at most", capped, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterGraph fresh;
    fresh.Start(Yuy2Type(kWidth, kHeight));
    BOOL on = TRUE;
    ASSERT_EQ(fresh.As<IZNSShotSetting>(IID_IZNSShotSetting)->SetConfig(1, &on), S_OK);
    for (const Step& step : c.steps) {
      if (step.newSegment) {
        ASSERT_EQ(fresh.source()->Pin()->DeliverNewSegment(step.start, 0, 1.0), S_OK);
      }
      const REFERENCE_TIME stamp = step.newSegment ? 0 : step.start;
      ASSERT_EQ(fresh.source()->Push(m_frame, stamp, stamp + 10), S_OK);
    }
    REFERENCE_TIME mean = -1;
    ASSERT_EQ(fresh.As<IZNSShotSetting>(IID_IZNSShotSetting)->GetConfig(1, &mean), S_OK);
    EXPECT_EQ(mean, c.mean);
  }
  // The line reports every measured gap, a negative one too.
  EXPECT_NE(m_capture.text().find("[ZNSShot][Transform] will push duration [-500] into vector \n"),
            std::string::npos);
}

// An unknown id gives E_INVALIDARG, a null value for a known id E_FAIL.
TEST_F(LoggedTransformTest, SettingsRefuseUnknownIdsAndMissingValues) {
  REFERENCE_TIME value = 0;
  EXPECT_EQ(settings()->GetConfig(1, &value), S_OK);
  EXPECT_EQ(value, 0);  // nothing measured yet
  EXPECT_EQ(settings()->SetConfig(5, &value), E_INVALIDARG);
  EXPECT_EQ(settings()->GetConfig(2, &value), E_INVALIDARG);
  EXPECT_EQ(settings()->SetConfig(0, nullptr), E_FAIL);
  EXPECT_EQ(settings()->GetConfig(0, nullptr), E_FAIL);
  value = 123456;
  ASSERT_EQ(settings()->SetConfig(0, &value), S_OK);
  // Cleared so that 123456 can only come back from the filter.
  value = 0;
  ASSERT_EQ(settings()->GetConfig(0, &value), S_OK);
  EXPECT_EQ(value, 123456);
}

TEST_F(LoggedTransformTest, KeepBufferCapturesEverySampleWithItsTime) {
  IZNSShot4* shot = m_graph.As<IZNSShot4>(IID_IZNSShot3);
  ASSERT_EQ(shot->SetSnapShotKeepBuffer(TRUE), S_OK);
  ASSERT_EQ(m_graph.source()->Pin()->DeliverNewSegment(5000, 0, 1.0), S_OK);
  const std::vector<BYTE> first = Yuy2Frame(kWidth, kHeight, 4);
  ASSERT_EQ(m_graph.source()->Push(first, 1000, 2000), S_OK);
  EXPECT_NE(
      m_capture.text().find("[ZNSShot][GetBufferFromSample] GetBufferFromSample() Buffer time : 6000 \n"),
      std::string::npos);
  const std::vector<BYTE> latest = Yuy2Frame(kWidth, kHeight, 5);
  ASSERT_EQ(m_graph.source()->Push(latest, 2000, 3000), S_OK);
  std::vector<BYTE> pixels(kWidth * kHeight * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  ASSERT_EQ(m_graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, kWidth, kHeight), S_OK);
  EXPECT_EQ(pixels, ExpectedPicture(latest, kWidth, kHeight, kWidth, kHeight, 3));
  // The capture buffer is made once per sample length, then reused.
  const std::string text = m_capture.text();
  size_t made = 0;
  for (size_t at = text.find("m_pByte lDataLen"); at != std::string::npos;
       at = text.find("m_pByte lDataLen", at + 1))
    ++made;
  EXPECT_EQ(made, 1u);
}

TEST_F(LoggedTransformTest, RequestedCopyWritesNoLineOfTheKeepBufferCopy) {
  const std::vector<BYTE> requested = Yuy2Frame(kWidth, kHeight, 6);
  std::vector<BYTE> pixels(kWidth * kHeight * 3);
  auto request = std::async(std::launch::async, [&] {
    BITMAP bitmap = {};
    bitmap.bmBits = pixels.data();
    return m_graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, kWidth, kHeight);
  });
  ASSERT_TRUE(WaitForLog(m_capture, "[ZNSShot][SnapShot] m_SnapShotLock enter \n"));
  ASSERT_EQ(m_graph.source()->Push(requested, 1000, 2000), S_OK);
  ASSERT_EQ(request.get(), S_OK);
  EXPECT_EQ(pixels, ExpectedPicture(requested, kWidth, kHeight, kWidth, kHeight, 3));
  EXPECT_EQ(m_capture.text().find("[ZNSShot][GetBufferFromSample]"), std::string::npos);
}

}  // namespace
}  // namespace znsshot::test
