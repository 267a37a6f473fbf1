// format.cpp: (to be written)
