// dialog.cpp: (to be written)
