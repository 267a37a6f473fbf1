// debug_output_test.cpp: (to be written)
