// file.h: (to be written)
#pragma once
