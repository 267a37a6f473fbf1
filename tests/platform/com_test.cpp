// com_test.cpp: (to be written)
