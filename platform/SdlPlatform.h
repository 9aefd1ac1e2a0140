#pragma once
// The SDL2 / SDL2_ttf / fontconfig implementations of the platform services.
#include "platform/DesktopShell.h"
#include "platform/SdlClipboard.h"
#include "platform/SdlEvents.h"
#include "platform/SdlMessageBox.h"
#include "platform/SdlVideo.h"
#include "platform/SteadyClock.h"
#include "platform/TtfTextRenderer.h"
