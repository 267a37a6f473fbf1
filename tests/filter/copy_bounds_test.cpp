// copy_bounds_test.cpp: the pass-through copy stays inside both samples when a format change makes
// the input rows longer than the output's or a sample overstates its length, and copies plain bytes
// when no row layout is known.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "baseclasses/media_sample.h"
#include "filter_graph.h"
#include "log/dump_message.h"
#include "platform/com_ptr.h"

namespace znsshot::test {
namespace {

TEST(CopyBoundsTest, WiderInputThanOutputCopiesOnlyWhatBothSamplesHold) {
  FilterGraph graph;
  // One source buffer of exactly one 32 x 16 frame: a read past it leaves the allocation.
  graph.source()->Pin()->m_buffers = {1, 32 * 16 * 2, 1, 0};
  graph.Start(Yuy2Type(32, 16));
  // The input now says 64 x 32: 32 rows of 128 bytes, four times what the buffers hold.
  CMediaType wider = Yuy2Type(64, 32);
  const std::vector<BYTE> frame = Yuy2Frame(32, 16, 1);
  ASSERT_EQ(graph.source()->Push(frame, SampleOptions{true, 0, 1000, &wider}), S_OK);
  const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
  ASSERT_EQ(received.size(), 1u);
  ASSERT_EQ(received[0].bytes.size(), frame.size());
  // The base class attaches the new type to the output sample too, so both rows are 128 bytes; the
  // 1024 bytes of the sample hold 8 of the 32 rows the format describes, and only those are copied.
  EXPECT_EQ(received[0].bytes, frame);
}

TEST(CopyBoundsTest, WithoutVideoInfoOnBothPinsTheBytesAreCopiedAsTheyAre) {
  FilterGraph graph;
  // A VIDEOINFOHEADER-sized block under the VIDEOINFOHEADER2 format type: too short for its layout.
  CMediaType type = Yuy2Type(16, 8);
  type.SetFormatType(&FORMAT_VideoInfo2);
  graph.Start(type);
  const std::vector<BYTE> frame = Yuy2Frame(16, 8, 2);
  ASSERT_EQ(graph.source()->Push(frame, 0, 1000), S_OK);
  const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].bytes, frame);
}

TEST(CopyBoundsTest, SourceRectangleLimitsTheRowsCopied) {
  FilterGraph graph;
  // One buffer on each side, so every sample reaches the sink in the same output buffer.
  graph.source()->Pin()->m_buffers = {1, 16 * 8 * 2, 1, 0};
  CMediaType type = Yuy2Type(16, 8);
  reinterpret_cast<VIDEOINFOHEADER*>(type.Format())->rcSource = {0, 0, 8, 5};  // 5 rows: 4 are copied
  graph.Start(type);
  const std::vector<BYTE> first = Yuy2Frame(16, 8, 3);
  const std::vector<BYTE> second = Yuy2Frame(16, 8, 4);
  ASSERT_EQ(graph.source()->Push(first, 0, 1000), S_OK);
  ASSERT_EQ(graph.source()->Push(second, 1000, 2000), S_OK);
  const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
  ASSERT_EQ(received.size(), 2u);
  const size_t copied = 4 * 32;  // whole 32-byte rows, whatever the rectangle's width
  EXPECT_TRUE(std::equal(second.begin(), second.begin() + copied, received[1].bytes.begin()));
  // The rows below were not written for either sample.
  EXPECT_TRUE(std::equal(received[0].bytes.begin() + copied, received[0].bytes.end(),
                         received[1].bytes.begin() + copied));
  EXPECT_FALSE(std::equal(second.begin() + copied, second.end(), received[1].bytes.begin() + copied));
}

// A sample from a faulty upstream filter that reports twice the bytes its buffer holds.
class OverstatingSample : public CMediaSample {
 public:
  explicit OverstatingSample(std::vector<BYTE>& bytes)
      : CMediaSample(TEXT("overstating sample"), nullptr, &m_hr, bytes.data(), static_cast<LONG>(bytes.size())) {
    REFERENCE_TIME start = 0, stop = 1000;
    SetTime(&start, &stop);
    AddRef();  // held by the test: the filter's own references never return it
  }
  STDMETHODIMP_(LONG) GetActualDataLength() override { return 2 * GetSize(); }

 private:
  HRESULT m_hr = S_OK;
};

TEST(CopyBoundsTest, AnOverstatedInputLengthIsReadOnlyWithinTheSampleBuffer) {
  FilterGraph graph;
  graph.Start(Yuy2Type(16, 8));
  ASSERT_EQ(graph.As<IZNSShot4>(IID_IZNSShot3)->SetSnapShotKeepBuffer(TRUE), S_OK);
  std::vector<BYTE> half = Yuy2Frame(16, 4, 5);  // 4 of the 8 rows: an over-read leaves the vector
  OverstatingSample sample(half);
  ComPtr<IMemInputPin> input;
  ASSERT_EQ(graph.FilterInput()->QueryInterface(IID_IMemInputPin, input.OutVoid()), S_OK);
  ASSERT_EQ(input->Receive(&sample), S_OK);

  const std::vector<Arrival> received = graph.sink()->Pin()->Samples();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(std::equal(half.begin(), half.end(), received[0].bytes.begin())) << "the rows it holds pass on";
  // The kept frame is the bytes the sample holds.
  std::vector<BYTE> pixels(16 * 8 * 3);
  BITMAP bitmap = {};
  bitmap.bmBits = pixels.data();
  EXPECT_EQ(graph.As<IZNSShot2>(IID_IZNSShot2)->SnapShot(&bitmap, 16, 8), S_OK);
}

TEST(LifetimeLogTest, ConstructionAndDestructionLines) {
  DebugCapture capture;
  g_bDumpMsg = TRUE;
  std::string address;
  {
    FilterGraph graph;
    char text[16];
    std::snprintf(text, sizeof(text), "%08X",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(graph.filter())));
    address = text;
  }
  g_bDumpMsg = FALSE;
  const std::string log = capture.text();
  const size_t constructed = log.find("[ZNSShot][ZNSShot] 0X" + address + " \n");
  const size_t destroying = log.find("[ZNSShot][~ZNSShot] 0X" + address + " \n");
  const size_t finished = log.find("[VIduz] 0X" + address + " Destructor finished\n");
  ASSERT_NE(constructed, std::string::npos);
  ASSERT_NE(destroying, std::string::npos);
  ASSERT_NE(finished, std::string::npos);
  EXPECT_LT(constructed, destroying);
  EXPECT_LT(destroying, finished);
}

}  // namespace
}  // namespace znsshot::test
