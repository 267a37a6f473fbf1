// module.cpp: (to be written)
