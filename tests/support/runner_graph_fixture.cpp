// runner_graph_fixture.cpp: source -> pass-through transform -> null renderer in the small graph runner.
#include "support/runner_graph_fixture.h"

#include <memory>
#include <utility>

#include "host/graph/find_pin.h"

namespace znsshot::test {

using graph::GraphRunner;
using graph::NullRenderer;
using graph::PushSource;

void RunnerGraphTest::Build(std::vector<CountingFrameGenerator::Size> sizes, LONG frames,
                            NullRenderer::Options options) {
  m_objectsBefore = CBaseObject::ObjectsActive();
  auto generator = std::make_unique<CountingFrameGenerator>(std::move(sizes), frames);
  m_generator = generator.get();
  ASSERT_EQ(GraphRunner::Create(&m_runner), S_OK);
  ASSERT_EQ(PushSource::Create(std::move(generator), &m_source), S_OK);
  ASSERT_EQ(PassThroughFilter::Create(&m_filter), S_OK);
  ASSERT_EQ(NullRenderer::Create(std::move(options), &m_renderer), S_OK);
  ASSERT_EQ(m_runner->AddFilter(m_source, L"Source"), S_OK);
  ASSERT_EQ(m_runner->AddFilter(m_filter, L"PassThrough"), S_OK);
  ASSERT_EQ(m_runner->AddFilter(m_renderer, L"Renderer"), S_OK);
  m_sourceOut = graph::FindPin(m_source, PINDIR_OUTPUT);
  m_filterIn = graph::FindPin(m_filter, PINDIR_INPUT);
  m_filterOut = graph::FindPin(m_filter, PINDIR_OUTPUT);
  m_rendererIn = graph::FindPin(m_renderer, PINDIR_INPUT);
  ASSERT_TRUE(m_sourceOut && m_filterIn && m_filterOut && m_rendererIn);
}

void RunnerGraphTest::TearDown() {
  for (IPin* pin : {m_sourceOut, m_filterIn, m_filterOut, m_rendererIn}) {
    if (pin != nullptr) pin->Release();
  }
  // The graph lets go of its filters; then ours are the last references.
  EXPECT_EQ(m_runner->Release(), 0u);
  EXPECT_EQ(m_source->Release(), 0u);
  EXPECT_EQ(m_filter->Release(), 0u);
  EXPECT_EQ(m_renderer->Release(), 0u);
  // Pins, allocators, samples, enumerators and the clock went with them.
  EXPECT_EQ(CBaseObject::ObjectsActive(), m_objectsBefore);
}

void RunnerGraphTest::ConnectAll(const AM_MEDIA_TYPE* type) {
  ASSERT_EQ(m_runner->Connect(m_sourceOut, m_filterIn, type), S_OK);
  ASSERT_EQ(m_runner->Connect(m_filterOut, m_rendererIn), S_OK);
}

}  // namespace znsshot::test
