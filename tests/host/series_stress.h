// series_stress.h: many series of a decoded video at once, more than the machine has cores for.
#pragma once

#include <string>

namespace znsshot::testing {

// Writes an H.264 (or, without libx264, MPEG-4) video into folder and runs `runs` series of it,
// `parallel` at a time, half of them with the standard error on a terminal. Each must write and
// name all its pictures and end with exit 0 and no complaint: no stuck stream, no sanitizer report.
void RunSeriesStress(const std::string& program, const std::string& folder, int runs, int parallel);

}  // namespace znsshot::testing
