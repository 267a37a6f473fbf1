// page_resources.h: the property page's dialog and title, the one table that both znsshot.rc and the
// Linux dialog model are made from.
//
// Plain preprocessor text, so that the resource compiler reads it too.
#pragma once

#define ZNSSHOT_PAGE_DIALOG_ID 101
#define ZNSSHOT_PAGE_TITLE_ID 1
#define ZNSSHOT_PAGE_TITLE_TEXT "ZNSnapShot"

// A child template: property frames (Windows' and Wine's) show only DS_CONTROL | WS_CHILD pages.
#define ZNSSHOT_PAGE_DIALOG_STYLE (DS_CONTROL | DS_SETFONT | WS_CHILD)
#define ZNSSHOT_PAGE_DIALOG_WIDTH 187
#define ZNSSHOT_PAGE_DIALOG_HEIGHT 98
#define ZNSSHOT_PAGE_FONT_NAME "Arial"
#define ZNSSHOT_PAGE_FONT_SIZE 8

// The first button takes a picture through IZNSShot, the second through IZNSShot2; each writes the
// file named in the edit box beside it.
#define ZNSSHOT_IDC_SNAPSHOT_BUTTON 1000
#define ZNSSHOT_IDC_SNAPSHOT_FILE 1001
#define ZNSSHOT_IDC_SNAPSHOT2_BUTTON 1002
#define ZNSSHOT_IDC_SNAPSHOT2_FILE 1003

#define ZNSSHOT_PAGE_CONTROL_STYLE (WS_CHILD | WS_VISIBLE)

// ZNSSHOT_PAGE_CONTROLS(ROW) calls ROW(id, class, text, style, x, y, width, height) for every
// control, in template order; rectangles are in dialog units.
// clang-format off
#define ZNSSHOT_PAGE_CONTROLS(ROW)                                                                          \
  ROW(ZNSSHOT_IDC_SNAPSHOT_BUTTON, "BUTTON", "SnapShot",                                                    \
      ZNSSHOT_PAGE_CONTROL_STYLE | BS_PUSHBUTTON | WS_TABSTOP, 127, 25, 53, 14)                            \
  ROW(ZNSSHOT_IDC_SNAPSHOT_FILE, "EDIT", "",                                                                \
      ZNSSHOT_PAGE_CONTROL_STYLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 25, 116, 15)                \
  ROW(ZNSSHOT_IDC_SNAPSHOT2_BUTTON, "BUTTON", "SnapShot",                                                   \
      ZNSSHOT_PAGE_CONTROL_STYLE | BS_PUSHBUTTON | WS_TABSTOP, 127, 53, 53, 14)                            \
  ROW(ZNSSHOT_IDC_SNAPSHOT2_FILE, "EDIT", "",                                                               \
      ZNSSHOT_PAGE_CONTROL_STYLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 53, 116, 15)                \
  ROW(-1, "STATIC", "ZNShot : (Callback Function)",                                                         \
      ZNSSHOT_PAGE_CONTROL_STYLE | SS_LEFT | WS_GROUP, 10, 14, 127, 8)                                     \
  ROW(-1, "STATIC", "ZNShot2 :", ZNSSHOT_PAGE_CONTROL_STYLE | SS_LEFT | WS_GROUP, 9, 43, 127, 8)
// clang-format on
