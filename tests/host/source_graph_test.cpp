// source_graph_test.cpp: a raw UYVY file pushed through the graph's push source to its null renderer.
#include <gtest/gtest.h>

#include <vector>

#include "host/graph/find_pin.h"
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/graph/push_source.h"
#include "host/sources/raw_file_source.h"
#include "host/sources/source_frame_generator.h"
#include "host/sources/test_pattern.h"
#include "host/temp_folder.h"

namespace znsshot::sources {
namespace {

using graph::StreamRecord;

// The raw file holds no times and no YUY2, so the times checked at the end follow from the 25/1
// rate alone, and the pictures match only if each byte pair is swapped back on the way to the
// renderer.
TEST(SourceGraph, EveryFrameOfAFileReachesTheRendererInYuy2WithItsTimes) {
  constexpr int32_t kWidth = 4, kHeight = 2, kFrames = 3;
  constexpr REFERENCE_TIME kFrame = 400'000;  // 25 frames per second
  std::vector<std::vector<uint8_t>> yuy2;
  std::vector<uint8_t> uyvy;
  for (int i = 0; i < kFrames; ++i) {
    yuy2.emplace_back(kWidth * 2 * kHeight);
    DrawPatternFrame(i * 50, kWidth, kHeight, yuy2.back().data());
    // YUY2 stores Y0 U Y1 V and UYVY stores U Y0 V Y1, so swapping each pair converts one into the
    // other: 10 20 30 40 becomes 20 10 40 30.
    for (size_t b = 0; b < yuy2.back().size(); b += 2) {
      uyvy.push_back(yuy2.back()[b + 1]);
      uyvy.push_back(yuy2.back()[b]);
    }
  }
  testing::TempFolder folder;
  const std::string path = folder.file("clip.uyvy");
  testing::WriteFileBytes(path, uyvy);
  std::string error;
  std::unique_ptr<RawFileSource> source =
      RawFileSource::Open({path, kWidth, kHeight, {25, 1}, PackedOrder::Uyvy}, &error);
  ASSERT_TRUE(source) << error;

  // Taken before the graph objects exist, so an equal count after the inner scope shows that none
  // of them outlived it.
  const LONG objectsBefore = CBaseObject::ObjectsActive();
  {
    graph::GraphRunner* runner = nullptr;
    graph::PushSource* push = nullptr;
    graph::NullRenderer* renderer = nullptr;
    ASSERT_EQ(graph::GraphRunner::Create(&runner), S_OK);
    // The move leaves `source` null, so nothing below may use it.
    ASSERT_EQ(graph::PushSource::Create(std::make_unique<SourceFrameGenerator>(std::move(source)), &push),
              S_OK);
    graph::NullRenderer::Options options;
    options.recordSamples = true;
    // A whole frame, 4 * 2 * 2 = 16 bytes, so the later comparison covers the full picture.
    options.firstBytes = kWidth * 2 * kHeight;
    ASSERT_EQ(graph::NullRenderer::Create(std::move(options), &renderer), S_OK);
    ASSERT_EQ(runner->AddFilter(push, L"Source"), S_OK);
    ASSERT_EQ(runner->AddFilter(renderer, L"Renderer"), S_OK);
    IPin* out = graph::FindPin(push, PINDIR_OUTPUT);
    IPin* in = graph::FindPin(renderer, PINDIR_INPUT);
    ASSERT_TRUE(out && in);
    ASSERT_EQ(runner->Connect(out, in), S_OK);
    ASSERT_EQ(runner->Run(), S_OK);
    ASSERT_EQ(runner->WaitForCompletion(10000), S_OK);
    EXPECT_EQ(runner->Stop(), S_OK);

    std::vector<StreamRecord> samples;
    for (const StreamRecord& record : renderer->Records()) {
      if (record.kind == StreamRecord::Kind::Sample) samples.push_back(record);
    }
    ASSERT_EQ(samples.size(), static_cast<size_t>(kFrames));
    for (int i = 0; i < kFrames; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(samples[i].start, i * kFrame);
      EXPECT_EQ(samples[i].stop, (i + 1) * kFrame);
      // The media start counts frames, not 100 ns units: frame 2 starts at 800'000 with media
      // start 2.
      EXPECT_EQ(samples[i].mediaStart, i);
      EXPECT_TRUE(samples[i].syncPoint);
      EXPECT_EQ(samples[i].firstBytes, std::vector<BYTE>(yuy2[i].begin(), yuy2[i].end()));
    }
    // A base class pin passes its reference count on to its filter, so both pins must go before
    // the filters can reach 0.
    out->Release();
    in->Release();
    // The graph holds references to its filters, so it is released before them.
    EXPECT_EQ(runner->Release(), 0u);
    EXPECT_EQ(push->Release(), 0u);
    EXPECT_EQ(renderer->Release(), 0u);
  }
  EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore);
}

}  // namespace
}  // namespace znsshot::sources
