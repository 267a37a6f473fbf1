// pool_oldest_frame_stress.h: frames streaming into a small ring while a request thread keeps asking
// for the oldest of them; every answer is decoded back to its frame number and checked against
// the frames the ring held while the request ran.
#pragma once

#include <chrono>

// Runs for about `duration` and reports through gtest's expectations.
void RunOldestFrameStress(std::chrono::milliseconds duration);
