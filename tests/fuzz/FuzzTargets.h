#pragma once
// The fuzz entry points, shared by the libFuzzer binaries and the replay test.
#include <cstddef>
#include <cstdint>

int FuzzSceneLoader(const uint8_t* data, size_t size);
int FuzzStore(const uint8_t* data, size_t size);
int FuzzInputScript(const uint8_t* data, size_t size);
int FuzzInputMap(const uint8_t* data, size_t size);
