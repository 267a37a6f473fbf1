// held_frames_test.cpp: the stream held in front of a frame, then let go once or with that frame
// repeated until a late request has had it; through the push source, which makes frames ahead of
// delivering them.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/graph/find_pin.h"
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/graph/push_source.h"
#include "host/sources/test_pattern.h"
#include "host/znsshot/held_frames.h"
#include "platform/com_ptr.h"

namespace znsshot::host {
namespace {

using graph::StreamRecord;
using Bytes = std::vector<BYTE>;

// Within the frames the source makes ahead while downstream holds frame 0.
constexpr int64_t kHeldIndex = 2;
constexpr DWORD kWaitMs = 60000;
// The pattern's rows down to below its frame number, which tell the frames apart.
constexpr size_t kComparedBytes =
    size_t(sources::kPatternWidth) * 2 * (sources::kPatternPlateY + 8 * sources::kPatternDigitScale);

// Multiplies before dividing, so rounding does not build up: frame 3 starts at 1'000'000, where
// three times 333'333 would give 999'999.
REFERENCE_TIME FrameStart(int64_t index) {
  return index * 10'000'000 / 30;
}

Bytes PatternFrameStart(int64_t index) {
  Bytes bytes(static_cast<size_t>(sources::kPatternWidth) * sources::kPatternHeight * 2);
  sources::DrawPatternFrame(index, sources::kPatternWidth, sources::kPatternHeight, bytes.data());
  bytes.resize(kComparedBytes);
  return bytes;
}

// The pattern pushed to a renderer that records what reaches it, paused at first.
class HeldFramesTest : public testing::Test {
 protected:
  void SetUp() override {
    auto held = std::make_unique<HeldFrames>(
        std::make_unique<sources::SourceFrameGenerator>(std::make_unique<sources::TestPatternSource>()));
    m_frames = held.get();
    m_frames->HoldFrom(FrameStart(kHeldIndex) + 1);
    graph::NullRenderer::Options options;
    options.recordSamples = true;
    options.firstBytes = kComparedBytes;
    ASSERT_EQ(graph::GraphRunner::Create(m_runner.Out()), S_OK);
    ASSERT_EQ(graph::PushSource::Create(std::move(held), m_source.Out()), S_OK);
    ASSERT_EQ(graph::NullRenderer::Create(std::move(options), m_renderer.Out()), S_OK);
    ASSERT_EQ(m_runner->AddFilter(m_source.Get(), L"Source"), S_OK);
    ASSERT_EQ(m_runner->AddFilter(m_renderer.Get(), L"Renderer"), S_OK);
    ComPtr<IPin> out(graph::FindPin(m_source.Get(), PINDIR_OUTPUT));
    ComPtr<IPin> in(graph::FindPin(m_renderer.Get(), PINDIR_INPUT));
    ASSERT_EQ(m_runner->Connect(out.Get(), in.Get()), S_OK);
    ASSERT_TRUE(SUCCEEDED(m_runner->Pause()));
    FILTER_STATE state = State_Stopped;
    ASSERT_EQ(m_runner->GetState(kWaitMs, &state), S_OK);
  }
  void TearDown() override {
    if (m_frames != nullptr) m_frames->Release();
    if (m_runner) {
      EXPECT_EQ(m_runner->Stop(), S_OK);
    }
  }

  std::vector<StreamRecord> Samples() const {
    std::vector<StreamRecord> samples;
    for (StreamRecord& record : m_renderer->Records()) {
      if (record.kind == StreamRecord::Kind::Sample) samples.push_back(std::move(record));
    }
    return samples;
  }

  // Checks that samples [from, to) are the pattern's frames first, first + 1, ...
  static void ExpectFollowing(const std::vector<StreamRecord>& samples, size_t from, size_t to,
                              int64_t first) {
    for (size_t i = from; i < to; ++i) {
      const int64_t index = first + static_cast<int64_t>(i - from);
      EXPECT_EQ(samples[i].start, FrameStart(index)) << "sample " << i;
      EXPECT_EQ(samples[i].firstBytes, PatternFrameStart(index)) << "sample " << i;
    }
  }

  HeldFrames* m_frames = nullptr;  // the source's
  ComPtr<graph::GraphRunner> m_runner;
  ComPtr<graph::PushSource> m_source;
  ComPtr<graph::NullRenderer> m_renderer;
};

TEST_F(HeldFramesTest, ReleaseLetsTheHeldFrameAndTheFollowingOnesGo) {
  // The paused renderer holds frame 0: later frames are made, but neither counted nor held yet.
  EXPECT_EQ(m_frames->WaitUntilHeld(200), HeldFrames::Reached::TimedOut);
  EXPECT_EQ(m_frames->FramesMade(), 1u);
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_frames->WaitUntilHeld(kWaitMs), HeldFrames::Reached::Held);
  // Every frame before the held one has reached the renderer by now, and the held one has not,
  // though later ones were made already.
  EXPECT_EQ(m_renderer->SampleCount(), kHeldIndex)
      << "a frame before the hold is still on its way, or the held one went";
  EXPECT_EQ(m_frames->FramesMade(), uint64_t(kHeldIndex + 1));

  m_frames->Release();
  ASSERT_TRUE(m_renderer->WaitForSamples(kHeldIndex + 3, kWaitMs));
  ASSERT_EQ(m_runner->Stop(), S_OK);
  const std::vector<StreamRecord> samples = Samples();
  ExpectFollowing(samples, 0, samples.size(), 0);
}

TEST_F(HeldFramesTest, RepeatingSendsTheHeldFrameUntilReleased) {
  constexpr LONG kRepeats = 4;
  ASSERT_EQ(m_runner->Run(), S_OK);
  ASSERT_EQ(m_frames->WaitUntilHeld(kWaitMs), HeldFrames::Reached::Held);

  m_frames->ReleaseRepeating(std::chrono::milliseconds(1));
  ASSERT_TRUE(m_renderer->WaitForSamples(kHeldIndex + 1 + kRepeats, kWaitMs));
  m_frames->Release();
  ASSERT_TRUE(m_renderer->WaitForSamples(kHeldIndex + 1 + kRepeats + 3, kWaitMs));
  ASSERT_EQ(m_runner->Stop(), S_OK);

  const std::vector<StreamRecord> samples = Samples();
  const REFERENCE_TIME heldStart = FrameStart(kHeldIndex);
  ExpectFollowing(samples, 0, kHeldIndex + 1, 0);
  // The held frame again, with its own times and number, and nothing new on it, until the release.
  size_t next = kHeldIndex + 1;
  for (; next < samples.size() && samples[next].start == heldStart; ++next) {
    SCOPED_TRACE(testing::Message() << "repeat " << next);
    EXPECT_EQ(samples[next].stop, samples[kHeldIndex].stop);
    EXPECT_EQ(samples[next].mediaStart, kHeldIndex);
    EXPECT_EQ(samples[next].length, samples[kHeldIndex].length);
    EXPECT_FALSE(samples[next].discontinuity);
    EXPECT_FALSE(samples[next].attachedType.has_value());
    EXPECT_EQ(samples[next].firstBytes, samples[kHeldIndex].firstBytes);
  }
  EXPECT_GE(next, size_t(kHeldIndex + 1 + kRepeats));
  ExpectFollowing(samples, next, samples.size(), kHeldIndex + 1);
}

}  // namespace
}  // namespace znsshot::host
