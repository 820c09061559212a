#pragma once
// The services module's public face: effects and stand-ins that the game asks for by type.
#include "engine/services/AdButton.h"
#include "engine/services/AdService.h"
#include "engine/services/CameraShake.h"
#include "engine/services/NativeAdView.h"
