// guid.h: (to be written)
#pragma once
