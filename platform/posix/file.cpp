// file.cpp: (to be written)
