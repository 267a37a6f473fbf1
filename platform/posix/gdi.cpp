// gdi.cpp: (to be written)
