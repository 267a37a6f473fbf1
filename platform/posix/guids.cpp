// guids.cpp: (to be written)
