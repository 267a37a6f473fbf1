// page_resources_posix.cpp: the property page's dialog and title for the dialog model, made from the
// same table as znsshot.rc.
#include "module/page_resources_posix.h"

#include <mutex>

#include "module/page_resources.h"

namespace {

// Expands the shared control table into a static array, wraps it in a dialog template and
// registers that template and the page title with the dialog model under the module's handle.
#define ZNSSHOT_MODEL_CONTROL(id, cls, text, style, x, y, cx, cy) {id, cls, text, style, x, y, cx, cy},
const PlatformDialogControl kControls[] = {ZNSSHOT_PAGE_CONTROLS(ZNSSHOT_MODEL_CONTROL)};
#undef ZNSSHOT_MODEL_CONTROL

const PlatformDialogTemplate kDialog = {ZNSSHOT_PAGE_DIALOG_STYLE,
                                        0,
                                        0,
                                        ZNSSHOT_PAGE_DIALOG_WIDTH,
                                        ZNSSHOT_PAGE_DIALOG_HEIGHT,
                                        ZNSSHOT_PAGE_FONT_NAME,
                                        ZNSSHOT_PAGE_FONT_SIZE,
                                        kControls,
                                        sizeof(kControls) / sizeof(kControls[0])};

}  // namespace

BOOL RegisterPageResources(HINSTANCE instance) {
  static std::once_flag once;
  static BOOL registered = FALSE;
  // Concurrent first callers wait here until the result is stored, so they return the same value.
  // A refusal is kept as well: later calls return FALSE without trying again. The title is not
  // registered when the dialog is refused.
  std::call_once(once, [instance] {
    registered = PlatformRegisterDialogTemplate(instance, ZNSSHOT_PAGE_DIALOG_ID, &kDialog) &&
                 PlatformRegisterString(instance, ZNSSHOT_PAGE_TITLE_ID, ZNSSHOT_PAGE_TITLE_TEXT);
  });
  return registered;
}
