// playback_test.cpp: the graph the host plays, on each target its own (the host's runner on Linux,
// the system's graph under Wine): a start that fails is reported, and every filter goes whole.
#include <gtest/gtest.h>

#include <memory>

#include "host/graph/push_source.h"
#include "host/znsshot/playback.h"
#include "support/counting_frame_generator.h"
#include "support/pass_through_filter.h"

namespace znsshot::host {
namespace {

using test::CountingFrameGenerator;
using test::PassThroughFilter;

constexpr LONG kFrames = 30;
constexpr DWORD kWaitMs = 60000;

class PlaybackTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
#ifdef _WIN32
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
#endif
    m_objectsBefore = CBaseObject::ObjectsActive();
  }
  void TearDown() override {
    // The playback is gone: the source and the filter hold nothing of it, and everything made went.
    if (m_source != nullptr) {
      EXPECT_EQ(m_source->Release(), 0u);
    }
    if (m_filter != nullptr) {
      EXPECT_EQ(m_filter->Release(), 0u);
    }
    EXPECT_EQ(CBaseObject::ObjectsActive(), m_objectsBefore);
#ifdef _WIN32
    CoUninitialize();
#endif
  }

  LONG m_objectsBefore = 0;
  graph::PushSource* m_source = nullptr;
  PassThroughFilter* m_filter = nullptr;
};

// true: the source's seek fails as a damaged file's does, so it cannot start.
TEST_P(PlaybackTest, RunReportsAStartThatFailsAndEveryFilterGoesWhole) {
  const bool failing = GetParam();
  auto generator =
      std::make_unique<CountingFrameGenerator>(std::vector<CountingFrameGenerator::Size>{{64, 32}}, kFrames);
  if (failing) generator->FailSeeks(E_INVALIDARG);
  ASSERT_EQ(graph::PushSource::Create(std::move(generator), &m_source), S_OK);
  ASSERT_EQ(PassThroughFilter::Create(&m_filter), S_OK);
  {
    std::string error;
    std::unique_ptr<SourcePlayback> playback = CreatePlayback(&error);
    ASSERT_TRUE(playback) << error;
    ASSERT_TRUE(playback->Build(m_source, m_filter, &error)) << error;
    const HRESULT hr = playback->Run();
    if (failing) {
      EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(playback->WaitForEnd(kWaitMs), S_OK);
      EXPECT_EQ(m_filter->MediaStarts().size(), size_t(kFrames));
    }
    playback->Stop();
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, PlaybackTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Failing" : "Sound";
                         });

}  // namespace
}  // namespace znsshot::host
