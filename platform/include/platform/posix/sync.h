// sync.h: (to be written)
#pragma once
