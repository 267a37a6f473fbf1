// identifiers_test.cpp: (to be written)
