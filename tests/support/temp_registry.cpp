// temp_registry.cpp: (to be written)
