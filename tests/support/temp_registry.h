// temp_registry.h: (to be written)
#pragma once
