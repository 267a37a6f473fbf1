// memory.h: (to be written)
#pragma once
