// dshow_errors.h: (to be written)
#pragma once
