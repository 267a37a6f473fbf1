// registry.cpp: (to be written)
