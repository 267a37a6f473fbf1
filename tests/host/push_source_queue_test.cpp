// push_source_queue_test.cpp: the push source's frames made ahead of their delivery: what a stop, a
// seek, a flush, the end and a failure do while the queue between the two threads is full, and a
// steady stream that allocates nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/graph/find_pin.h"
#include "support/allocation_hook.h"
#include "support/runner_graph_fixture.h"

namespace znsshot::test {
namespace {

using graph::StreamRecord;
using Kind = StreamRecord::Kind;

constexpr DWORD kWaitMs = 60000;
constexpr REFERENCE_TIME kFrame = CountingFrameGenerator::kFrameDuration;
constexpr CountingFrameGenerator::Size kSize = {64, 48};
// While the paused renderer holds frame 0, frames 1 and 2 wait in the queue and the filling thread
// makes frame 3.
constexpr LONG kMadeAhead = 3;
constexpr LONG kSeekTo = 100;

enum class Action { None, Stop, Seek, Flush };

struct FullQueueCase {
  const char* name;
  Action action;
  LONG frames;              // in the stream
  HRESULT failureAt3;       // making frame 3 fails with it; S_OK: it does not
  LONG resumeAt;            // the first frame after the action
  std::vector<Kind> kinds;  // what reached the renderer, samples aside
  HRESULT completion;
};

class FullQueueTest : public RunnerGraphTest, public testing::WithParamInterface<FullQueueCase> {};

// Samples after the last record that starts the stream again (a new segment after the first record,
// or the end of a flush), and those before it.
void SplitAtRestart(const std::vector<StreamRecord>& records, std::vector<StreamRecord>* before,
                    std::vector<StreamRecord>* after) {
  size_t restart = 0;
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].kind == Kind::EndFlush || records[i].kind == Kind::NewSegment) restart = i;
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].kind == Kind::Sample) (i < restart ? before : after)->push_back(records[i]);
  }
}

void ExpectFrames(const std::vector<StreamRecord>& samples, LONG first, LONG last, LONG segmentStart) {
  ASSERT_EQ(samples.size(), size_t(last - first + 1));
  for (LONG frame = first; frame <= last; ++frame) {
    const StreamRecord& sample = samples[size_t(frame - first)];
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    EXPECT_EQ(CountingFrameGenerator::FrameNumberOf(sample.firstBytes), frame);
    EXPECT_EQ(sample.start, (frame - segmentStart) * kFrame);
    EXPECT_EQ(sample.discontinuity, frame == first);
  }
}

TEST_P(FullQueueTest, EveryFrameBeforeAndAfterComesOnceInOrder) {
  const FullQueueCase& c = GetParam();
  Build({kSize}, c.frames);
  if (FAILED(c.failureAt3)) m_generator->FailAt(kMadeAhead, c.failureAt3);
  m_generator->HoldBefore(kMadeAhead);
  ConnectAll();
  ASSERT_TRUE(SUCCEEDED(m_runner->Pause()));
  // The filling thread reached frame 3 with only frame 0 delivered: the queue is full.
  ASSERT_TRUE(m_generator->WaitUntilHeld(kWaitMs));
  ASSERT_TRUE(m_renderer->WaitForSamples(1, kWaitMs));
  EXPECT_EQ(m_renderer->SampleCount(), 1);
  m_generator->ReleaseHold();

  switch (c.action) {
    case Action::None:
      break;
    case Action::Stop:
      ASSERT_EQ(m_runner->Stop(), S_OK);
      break;
    case Action::Seek: {
      LONGLONG current = kSeekTo * kFrame;
      ASSERT_EQ(
          m_runner->SetPositions(&current, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning),
          S_OK);
      break;
    }
    case Action::Flush:
      ASSERT_EQ(m_source->Flush(), S_OK);
      break;
  }
  ASSERT_EQ(m_runner->Run(), S_OK);
  EXPECT_EQ(m_runner->WaitForCompletion(kWaitMs), c.completion);
  ASSERT_EQ(m_runner->Stop(), S_OK);

  const std::vector<StreamRecord> records = m_renderer->Records();
  std::vector<Kind> kinds;
  for (const StreamRecord& record : records) {
    if (record.kind != Kind::Sample) kinds.push_back(record.kind);
  }
  EXPECT_EQ(kinds, c.kinds);
  if (c.kinds.back() == Kind::EndOfStream) {
    EXPECT_EQ(records.back().kind, Kind::EndOfStream);
  }
  std::vector<StreamRecord> before, after;
  SplitAtRestart(records, &before, &after);
  if (c.action == Action::None) {
    EXPECT_TRUE(before.empty());
  } else {
    ExpectFrames(before, 0, 0, 0);  // what the paused renderer had
  }
  const LONG last = FAILED(c.failureAt3) ? kMadeAhead - 1 : c.frames - 1;
  ExpectFrames(after, c.resumeAt, last, c.action == Action::Seek ? kSeekTo : 0);
}

const HRESULT kFailure = HRESULT(0x80041237);

INSTANTIATE_TEST_SUITE_P(
    Actions, FullQueueTest,
    testing::Values(
        FullQueueCase{"RunOn", Action::None, 300, S_OK, 0, {Kind::NewSegment, Kind::EndOfStream}, S_OK},
        FullQueueCase{
            "EndInTheQueue", Action::None, kMadeAhead, S_OK, 0, {Kind::NewSegment, Kind::EndOfStream}, S_OK},
        FullQueueCase{"FailureInTheQueue", Action::None, 300, kFailure, 0, {Kind::NewSegment}, kFailure},
        // A stop drops what was made; the next run replays from the start.
        FullQueueCase{"Stop",
                      Action::Stop,
                      300,
                      S_OK,
                      0,
                      {Kind::NewSegment, Kind::NewSegment, Kind::EndOfStream},
                      S_OK},
        FullQueueCase{
            "Seek",
            Action::Seek,
            300,
            S_OK,
            kSeekTo,
            {Kind::NewSegment, Kind::BeginFlush, Kind::EndFlush, Kind::NewSegment, Kind::EndOfStream},
            S_OK},
        // Frames 1 to 3 were made before the flush and go with it; the stream resumes after them.
        FullQueueCase{"Flush",
                      Action::Flush,
                      300,
                      S_OK,
                      kMadeAhead + 1,
                      {Kind::NewSegment, Kind::BeginFlush, Kind::EndFlush, Kind::EndOfStream},
                      S_OK}),
    [](const auto& info) { return std::string(info.param.name); });

// Frames that carry their number, made without allocating, so that a tally sees the source's own.
class NumberedFrames : public graph::FrameGenerator {
 public:
  static constexpr LONG kFrames = 1 << 24;  // more than the test waits for

  HRESULT GetMediaType(int position, CMediaType* type) const override {
    if (position > 0) return VFW_S_NO_MORE_ITEMS;
    *type = CountingFrameGenerator::Yuy2Type(kSize);
    return S_OK;
  }
  HRESULT CheckMediaType(const CMediaType* type) const override {
    return *type == CountingFrameGenerator::Yuy2Type(kSize) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
  }
  HRESULT SetMediaType(const CMediaType*) override { return S_OK; }
  LONG FrameBytes() const override { return kSize.width * kSize.height * 2; }
  REFERENCE_TIME Duration() const override { return kFrames * kFrame; }
  HRESULT Seek(REFERENCE_TIME position) override {
    m_next = LONG(position / kFrame);
    return S_OK;
  }
  HRESULT FillNextFrame(BYTE* buffer, LONG capacity, graph::GeneratedFrame* frame) override {
    if (m_next >= kFrames) return S_FALSE;
    std::memcpy(buffer, &m_next, sizeof m_next);
    frame->start = m_next * kFrame;
    frame->stop = frame->start + kFrame;
    frame->mediaStart = m_next;
    frame->mediaStop = ++m_next;
    frame->length = FrameBytes();
    return S_OK;
  }

 private:
  LONG m_next = 0;
};

TEST(PushSourceQueueTest, ASteadyStreamAllocatesNothing) {
  graph::GraphRunner* runner = nullptr;
  graph::PushSource* source = nullptr;
  graph::NullRenderer* renderer = nullptr;  // counts, keeps no record
  ASSERT_EQ(graph::GraphRunner::Create(&runner), S_OK);
  ASSERT_EQ(graph::PushSource::Create(std::make_unique<NumberedFrames>(), &source), S_OK);
  ASSERT_EQ(graph::NullRenderer::Create(&renderer), S_OK);
  ASSERT_EQ(runner->AddFilter(source, L"Source"), S_OK);
  ASSERT_EQ(runner->AddFilter(renderer, L"Renderer"), S_OK);
  IPin* out = graph::FindPin(source, PINDIR_OUTPUT);
  IPin* in = graph::FindPin(renderer, PINDIR_INPUT);
  ASSERT_EQ(runner->Connect(out, in), S_OK);

  ASSERT_EQ(runner->Run(), S_OK);
  ASSERT_TRUE(renderer->WaitForSamples(50, kWaitMs));
  size_t allocations = 0;
  {
    ScopedAllocationTally tally;
    ASSERT_TRUE(renderer->WaitForSamples(renderer->SampleCount() + 300, kWaitMs));
    allocations = tally.allocations();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(runner->Stop(), S_OK);
  out->Release();
  in->Release();
  EXPECT_EQ(runner->Release(), 0u);
  EXPECT_EQ(source->Release(), 0u);
  EXPECT_EQ(renderer->Release(), 0u);
}

}  // namespace
}  // namespace znsshot::test
