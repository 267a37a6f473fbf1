// format_test.cpp: (to be written)
