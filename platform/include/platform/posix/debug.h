// debug.h: (to be written)
#pragma once
