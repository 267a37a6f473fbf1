// gdi.h: (to be written)
#pragma once
