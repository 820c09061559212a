#pragma once
// When an Animator advances: in the animation phase of every frame with game time (Normal) or
// real time (UnscaledTime), or in every physics step (AnimatePhysics), so that root motion
// handed to a rigid body matches the step that moves it.
namespace engine {

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };

}  // namespace engine
