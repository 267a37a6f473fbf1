// module.h: (to be written)
#pragma once
