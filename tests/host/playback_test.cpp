// playback_test.cpp: the graph the host plays, on each target its own (the host's runner on Linux,
// the system's graph under Wine): a start that fails is reported, and every filter goes whole.
#include <gtest/gtest.h>

#include <memory>

#include "../baseclasses/counting_frame_generator.h"
#include "../baseclasses/pass_through_filter.h"
#include "host/graph/push_source.h"
#include "host/znsshot/playback.h"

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
    objectsBefore_ = CBaseObject::ObjectsActive();
  }
  void TearDown() override {
    // The playback is gone: the source and the filter hold nothing of it, and everything made went.
    if (source_ != nullptr) EXPECT_EQ(source_->Release(), 0u);
    if (filter_ != nullptr) EXPECT_EQ(filter_->Release(), 0u);
    EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore_);
#ifdef _WIN32
    CoUninitialize();
#endif
  }

  LONG objectsBefore_ = 0;
  graph::PushSource* source_ = nullptr;
  PassThroughFilter* filter_ = nullptr;
};

// true: the source's seek fails as a damaged file's does, so it cannot start.
TEST_P(PlaybackTest, RunReportsAStartThatFailsAndEveryFilterGoesWhole) {
  const bool failing = GetParam();
  auto generator =
      std::make_unique<CountingFrameGenerator>(std::vector<CountingFrameGenerator::Size>{{64, 32}}, kFrames);
  if (failing) generator->FailSeeks(E_INVALIDARG);
  ASSERT_EQ(graph::PushSource::Create(std::move(generator), &source_), S_OK);
  ASSERT_EQ(PassThroughFilter::Create(&filter_), S_OK);
  {
    std::string error;
    std::unique_ptr<SourcePlayback> playback = CreatePlayback(&error);
    ASSERT_TRUE(playback) << error;
    ASSERT_TRUE(playback->Build(source_, filter_, &error)) << error;
    const HRESULT hr = playback->Run();
    if (failing) {
      EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(playback->WaitForEnd(kWaitMs), S_OK);
      EXPECT_EQ(filter_->MediaStarts().size(), size_t(kFrames));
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
