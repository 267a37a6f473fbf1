// series_stress_long_test.cpp: the long form of the series stress run, for a loaded machine or a
// sanitizer build; the program tests run its short form.
#include <gtest/gtest.h>

#include "host/temp_folder.h"
#include "series_stress.h"

namespace znsshot::testing {
namespace {

TEST(SeriesStressLong, EverySeriesEndsWithAllItsPictures) {
  TempFolder folder;
  RunSeriesStress(ZNSSHOT_PROGRAM, folder.path().string(), 240, 8);
}

}  // namespace
}  // namespace znsshot::testing
