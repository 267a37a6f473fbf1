// dialog.h: (to be written)
#pragma once
