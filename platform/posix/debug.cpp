// debug.cpp: (to be written)
