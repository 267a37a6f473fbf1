// unknown.h: (to be written)
#pragma once
