#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "engine/scene/Transform.h"

namespace engine {

BRAWLER_COMPONENT(AudioListener, engine::Component) {}

namespace {
// The camera found last time; looked up again only when it is gone, inactive or retagged.
Ref<GameObject> g_camera;
// Enabled listeners in the order they were enabled: no scene walk per frame or per sound.
std::vector<AudioListener*>& enabledListeners() {
    static std::vector<AudioListener*> l;
    return l;
}
}  // namespace

void AudioListener::OnEnable() {
    auto& l = enabledListeners();
    if (std::find(l.begin(), l.end(), this) == l.end()) l.push_back(this);
}
void AudioListener::OnDisable() { std::erase(enabledListeners(), this); }
AudioListener::~AudioListener() { std::erase(enabledListeners(), this); }

AudioListener::Pose AudioListener::CurrentPose() {
    Pose pose;
    for (AudioListener* l : enabledListeners()) {
        if (!l->isActiveAndEnabled()) continue;
        pose.position = l->transform()->position();
        pose.rotation = l->transform()->rotation();
        return pose;
    }
    GameObject* cam = g_camera.get();
    if (!cam || !cam->activeInHierarchy() || !cam->CompareTag("MainCamera")) {
        cam = FindWithTag("MainCamera");
        g_camera = cam;
    }
    if (cam) {
        pose.position = cam->transform()->position();
        pose.rotation = cam->transform()->rotation();
    }
    return pose;
}

}  // namespace engine
