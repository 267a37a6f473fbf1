// com.h: (to be written)
#pragma once
