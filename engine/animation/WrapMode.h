#pragma once
// What a clip does at its end. Once: the clip player stops there (the last pose stays);
// Loop: starts over; ClampForever: holds the last pose and keeps playing.
namespace engine {

enum class WrapMode { Once = 0, Loop = 1, ClampForever = 2 };

}  // namespace engine
