#pragma once
// The storage module's public face: the persistent preference store.
#include "engine/storage/PreferenceDatabase.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/PreferenceFlushSystem.h"
