// dshow_interfaces.h: (to be written)
#pragma once
