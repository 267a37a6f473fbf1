// runner_graph_fixture.h: source -> pass-through transform -> null renderer in the small graph runner.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/graph/graph_runner.h"
#include "host/graph/null_renderer.h"
#include "host/graph/push_source.h"
#include "support/counting_frame_generator.h"
#include "support/pass_through_filter.h"

namespace znsshot::test {

// The renderer of these tests keeps a record of every sample.
inline graph::NullRenderer::Options RecordingRenderer() {
  graph::NullRenderer::Options options;
  options.recordSamples = true;
  return options;
}

class RunnerGraphTest : public testing::Test {
 protected:
  // Adds the three filters, unconnected, and takes their four pins.
  void Build(std::vector<CountingFrameGenerator::Size> sizes, LONG frames,
             graph::NullRenderer::Options options = RecordingRenderer());
  // Every reference goes back, and every base-class object made since Build went with them.
  void TearDown() override;

  void ConnectAll(const AM_MEDIA_TYPE* type = nullptr);

  LONG m_objectsBefore = 0;
  CountingFrameGenerator* m_generator = nullptr;
  graph::GraphRunner* m_runner = nullptr;
  graph::PushSource* m_source = nullptr;
  PassThroughFilter* m_filter = nullptr;
  graph::NullRenderer* m_renderer = nullptr;
  IPin* m_sourceOut = nullptr;
  IPin* m_filterIn = nullptr;
  IPin* m_filterOut = nullptr;
  IPin* m_rendererIn = nullptr;
};

}  // namespace znsshot::test
