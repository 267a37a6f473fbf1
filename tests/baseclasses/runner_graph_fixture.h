// runner_graph_fixture.h: source -> pass-through transform -> null renderer in the small graph runner.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "counting_frame_generator.h"
#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/graph/push_source.h"
#include "pass_through_filter.h"

namespace znsshot::test {

class RunnerGraphTest : public testing::Test {
 protected:
  // Adds the three filters, unconnected, and takes their four pins.
  void Build(std::vector<CountingFrameGenerator::Size> sizes, LONG frames,
             graph::NullRenderer::Options options = {});
  // Every reference goes back, and every base-class object made since Build went with them.
  void TearDown() override;

  void ConnectAll(const AM_MEDIA_TYPE* type = nullptr);

  LONG objectsBefore_ = 0;
  CountingFrameGenerator* generator_ = nullptr;
  graph::GraphRunner* runner_ = nullptr;
  graph::PushSource* source_ = nullptr;
  PassThroughFilter* filter_ = nullptr;
  graph::NullRenderer* renderer_ = nullptr;
  IPin* sourceOut_ = nullptr;
  IPin* filterIn_ = nullptr;
  IPin* filterOut_ = nullptr;
  IPin* rendererIn_ = nullptr;
};

}  // namespace znsshot::test
