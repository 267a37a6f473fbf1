// dshow.h: the DirectShow interfaces, types, identifiers and result codes the project uses.
#pragma once

#include "platform/com.h"

#ifdef _WIN32
#include <strmif.h>
#include <control.h>
#include <amvideo.h>
#include <dvdmedia.h>
#include <uuids.h>
#include <vfwmsgs.h>
#include <evcode.h>
#else
#include "platform/posix/dispatch.h"
#include "platform/posix/dshow_types.h"
#include "platform/posix/dshow_interfaces.h"
#include "platform/posix/dshow_guids.h"
#include "platform/posix/dshow_errors.h"
#endif
