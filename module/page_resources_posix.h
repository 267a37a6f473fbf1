// page_resources_posix.h: hands the property page's dialog and title to the dialog model.
#pragma once

#include "platform/win32.h"

// Registers dialog ZNSSHOT_PAGE_DIALOG_ID and string ZNSSHOT_PAGE_TITLE_ID under the module's handle,
// once per load of the module; later calls do nothing. FALSE when the model refused them.
BOOL RegisterPageResources(HINSTANCE instance);
