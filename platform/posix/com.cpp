// com.cpp: (to be written)
