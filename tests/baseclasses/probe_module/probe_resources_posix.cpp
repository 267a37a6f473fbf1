// probe_resources_posix.cpp: the probe page's dialog and title for the dialog model, the same data
// as probe_module.rc gives Windows.
#include "platform/win32.h"
#include "probe_module.h"
#include "probe_resources.h"

// Gives the dialog model the template and title under the same ids that ProbePage passes to its
// base class. InitPage calls it on load, before a page can need them. The tables are static, so
// the pointers handed over stay valid after the return.
void RegisterProbeResources(HINSTANCE instance) {
  // The last four numbers are x, y, width and height in dialog units: the button spans 10 to 24
  // downwards and the label 30 to 38, within the height of 60.
  static const PlatformDialogControl kControls[] = {
      {PROBE_BUTTON_ID, "BUTTON", "Press", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 50, 14},
      {-1, "STATIC", "Probe", WS_VISIBLE | SS_LEFT, 10, 30, 100, 8},
  };
  static const PlatformDialogTemplate kDialog = {DS_CONTROL | DS_SETFONT | WS_CHILD,
                                                 0,
                                                 0,
                                                 PROBE_DIALOG_WIDTH,
                                                 PROBE_DIALOG_HEIGHT,
                                                 "MS Shell Dlg",
                                                 8,
                                                 kControls,
                                                 sizeof(kControls) / sizeof(kControls[0])};
  PlatformRegisterDialogTemplate(instance, PROBE_DIALOG_ID, &kDialog);
  PlatformRegisterString(instance, PROBE_TITLE_ID, PROBE_TITLE_TEXT);
}
