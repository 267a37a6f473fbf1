// format.h: a bounded printf-style formatter that reads the Windows formats (%I64d, 0X%08X) alike on every target.
#pragma once
