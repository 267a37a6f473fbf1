// time_test.cpp: (to be written)
