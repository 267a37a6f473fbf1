// dump_message_switch.h: the once-per-process read of the log switch from the registry.
#pragma once

#include "platform/win32.h"

// Where the switch lives, in the current user's hive.
inline constexpr const char kDumpMessageKey[] = "Software\\Zenfor\\ZNSSHOT\\";
inline constexpr const char kDumpMessageValue[] = "DumpMSG";

// Called by every filter constructor. The first call of a process reads "DumpMSG" into
// g_bDumpMsg; every later call does nothing, so a change in the registry takes effect in the
// next process. Data of any type and at most 4 bytes counts, as a little-endian number (on when
// not 0); a missing value, a longer one or a missing key leaves the switch as it is.
void ReadDumpMessageSwitchOnce();
