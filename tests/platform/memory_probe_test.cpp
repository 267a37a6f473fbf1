// memory_probe_test.cpp: (to be written)
