// file_test.cpp: (to be written)
