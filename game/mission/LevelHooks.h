#pragma once
// Where the level manager reaches into components that other folders build later: the objective
// controller (its attacker, description panels, audio sources and pointer), the main attacker's
// defeat leftovers, and the native advert view. Each hook is set from a static initialiser in
// the folder that owns the component; an empty hook skips its step, so a level without those
// components still pauses, resumes and changes pages.
namespace engine {
class Component;
class GameObject;
}  // namespace engine

struct LevelHooks {
    // The first objective controller in the loaded scene, or null.
    static inline engine::Component* (*FindObjectives)() = nullptr;
    // Pause: the attacker off and the description texts hidden.
    static inline void (*PauseObjectives)(engine::Component& objectives) = nullptr;
    // Resume: the attacker back, the pointer fading restarted, the description texts shown, every
    // level sound at full volume, and what the level-clear sequence left switched on put away.
    static inline void (*ResumeObjectives)(engine::Component& objectives) = nullptr;
    // Resume: what the main attacker's defeat left behind (the stunned attacker, the happy
    // player) goes.
    static inline void (*ClearDefeatLeftovers)() = nullptr;
    // The native advert view on nativAd: shown under the pause, result and loading pages.
    static inline void (*ShowNativeView)(engine::GameObject& nativAd) = nullptr;
    static inline void (*HideNativeView)(engine::GameObject& nativAd) = nullptr;
};
