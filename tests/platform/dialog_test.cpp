// dialog_test.cpp: (to be written)
