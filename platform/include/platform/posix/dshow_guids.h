// dshow_guids.h: (to be written)
#pragma once
