// filter_graph_start.cpp: the graph connected and paused, as a test's first step.
#include <gtest/gtest.h>

#include "filter_graph.h"

namespace znsshot::test {

void FilterGraph::Start(const CMediaType& type) {
  ASSERT_EQ(Connect(type), S_OK);
  ASSERT_EQ(Pause(), S_OK);
}

}  // namespace znsshot::test
