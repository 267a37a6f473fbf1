// sync.cpp: (to be written)
