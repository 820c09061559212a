#pragma once
// A message area: while a body with the given tag stands in it, the level's message panel shows
// this area's text.
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Text.h"

class UIMenssengerTrigger : public engine::Component {
public:
    engine::Ref<engine::GameObject> TextPanel;    // start: the object named MessageFieldName
    engine::Ref<engine::Text> TextTarget;         // start: the first text in the panel or below it
    std::string TextToShow;                       // the message
    std::string PlayerTag = "Player";             // tag of the body that shows the message
    std::string MessageFieldName = "MenssagesPanel";  // name of the panel object
    engine::Ref<engine::BoxCollider> boxcollider; // the volume, for editor drawing only

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void ShowMenssage();
    void HideMenssage();
};
