// log_switch_probe_result.h: the exit codes of the log switch probe.
#pragma once

inline constexpr int kProbeLogOn = 10;
inline constexpr int kProbeLogOff = 11;
inline constexpr int kProbeFailed = 12;
