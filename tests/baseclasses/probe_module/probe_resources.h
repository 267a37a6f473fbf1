// probe_resources.h: resource identifiers of the probe module, for its .rc file and its code.
#pragma once

#define PROBE_DIALOG_ID 201
#define PROBE_TITLE_ID 7
#define PROBE_BUTTON_ID 1100
#define PROBE_DIALOG_WIDTH 140
#define PROBE_DIALOG_HEIGHT 60
#define PROBE_TITLE_TEXT "Probe Page"
