#pragma once
// The attackers' way into the objective controller (CommonActions, built in the mission folder):
// its attacker, punch template, audio sources and clips, and the two operations the attackers
// start. The controller is reached by its registered type and field names, so the attackers build
// and run without it; a missing controller or field skips its step.
#include <memory>
#include <string_view>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"
#include "engine/scene/SceneModule.h"

class CommonActionsLink {
public:
    // The first active objective controller of the loaded scene (or nothing).
    static engine::Component* FindFirst();

    explicit CommonActionsLink(engine::Component* controller = nullptr) : controller_(controller) {}
    explicit operator bool() const { return static_cast<bool>(controller_); }
    engine::Component* get() const { return controller_.get(); }

    engine::GameObject* mainSH() const;
    engine::AudioSource* audioSource(int index) const;            // allAudioSources[index]
    std::shared_ptr<engine::AudioClip> audioClip(int index) const;  // allAudioClips[index]
    // Spawns sh_Punch (a prefab or a scene object kept as a template); null when there is none.
    engine::GameObject* SpawnPunch(const engine::Vector3& at, const engine::Quaternion& rotation) const;
    // Calls an operation of the controller when it has it (silently skipped otherwise).
    bool Call(std::string_view method, const engine::MethodArg& arg = {}) const;

private:
    void* Field(std::string_view name, const engine::FieldCodec& codec) const;
    engine::Ref<engine::Component> controller_;
};
