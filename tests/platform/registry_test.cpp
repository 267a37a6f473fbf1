// registry_test.cpp: (to be written)
