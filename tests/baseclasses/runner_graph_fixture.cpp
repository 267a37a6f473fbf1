// runner_graph_fixture.cpp: source -> pass-through transform -> null renderer in the small graph runner.
#include "runner_graph_fixture.h"

#include <memory>
#include <utility>

#include "host/graph/find_pin.h"

namespace znsshot::test {

using graph::GraphRunner;
using graph::NullRenderer;
using graph::PushSource;

void RunnerGraphTest::Build(std::vector<CountingFrameGenerator::Size> sizes, LONG frames,
                            NullRenderer::Options options) {
  objectsBefore_ = CBaseObject::ObjectsActive();
  auto generator = std::make_unique<CountingFrameGenerator>(std::move(sizes), frames);
  generator_ = generator.get();
  ASSERT_EQ(GraphRunner::Create(&runner_), S_OK);
  ASSERT_EQ(PushSource::Create(std::move(generator), &source_), S_OK);
  ASSERT_EQ(PassThroughFilter::Create(&filter_), S_OK);
  ASSERT_EQ(NullRenderer::Create(std::move(options), &renderer_), S_OK);
  ASSERT_EQ(runner_->AddFilter(source_, L"Source"), S_OK);
  ASSERT_EQ(runner_->AddFilter(filter_, L"PassThrough"), S_OK);
  ASSERT_EQ(runner_->AddFilter(renderer_, L"Renderer"), S_OK);
  sourceOut_ = graph::FindPin(source_, PINDIR_OUTPUT);
  filterIn_ = graph::FindPin(filter_, PINDIR_INPUT);
  filterOut_ = graph::FindPin(filter_, PINDIR_OUTPUT);
  rendererIn_ = graph::FindPin(renderer_, PINDIR_INPUT);
  ASSERT_TRUE(sourceOut_ && filterIn_ && filterOut_ && rendererIn_);
}

void RunnerGraphTest::TearDown() {
  // Pins go first, because the checks below expect ours to be the last reference to each filter.
  for (IPin* pin : {sourceOut_, filterIn_, filterOut_, rendererIn_}) {
    if (pin != nullptr) pin->Release();
  }
  // The graph lets go of its filters; then ours are the last references.
  EXPECT_EQ(runner_->Release(), 0u);
  EXPECT_EQ(source_->Release(), 0u);
  EXPECT_EQ(filter_->Release(), 0u);
  EXPECT_EQ(renderer_->Release(), 0u);
  // Pins, allocators, samples, enumerators and the clock went with them.
  EXPECT_EQ(CBaseObject::ObjectsActive(), objectsBefore_);
}

// The requested type applies to the first link only; the second is tried only if the first
// succeeded, since ASSERT_EQ returns on failure.
void RunnerGraphTest::ConnectAll(const AM_MEDIA_TYPE* type) {
  ASSERT_EQ(runner_->Connect(sourceOut_, filterIn_, type), S_OK);
  ASSERT_EQ(runner_->Connect(filterOut_, rendererIn_), S_OK);
}

}  // namespace znsshot::test
