#pragma once
// The developer overlay (Dear ImGui): the scene tree with names, tags, layers and active flags;
// the selected object's components and their reflected fields (simple ones editable); the cost
// of each phase of the frame; pending timed sequences and scheduled operations. F1 or a
// four-finger tap shows and hides it. It exists only in windowed runs, and costs one key and
// touch check per frame while hidden.
namespace engine {

class DevOverlay {
public:
    static bool available();  // a window run: the overlay can be shown
    static bool visible();
    static void SetVisible(bool on);
    static void Toggle() { SetVisible(!visible()); }
};

}  // namespace engine
