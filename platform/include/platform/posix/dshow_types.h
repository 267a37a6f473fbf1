// dshow_types.h: (to be written)
#pragma once
