// debug_capture.h: (to be written)
#pragma once
