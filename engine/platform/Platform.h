#pragma once
// The platform module's public face: the window's events and the application notifications,
// the screen, frame pacing, opening web addresses and internet reachability.
#include "engine/platform/FramePacer.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Reachability.h"
#include "engine/platform/Resolution.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/Window.h"
