// debug_capture.cpp: (to be written)
