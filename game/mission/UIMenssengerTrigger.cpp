/*
 * Start finds the shared panel by name in the active scene, and the trigger callbacks then show or
 * hide it for bodies with the matching tag. ShowMenssage and HideMenssage are also registered by
 * name, and both do nothing when no panel was found.
 */
#include "game/mission/UIMenssengerTrigger.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"

using namespace engine;

BRAWLER_COMPONENT(UIMenssengerTrigger, Component) {
    using U = UIMenssengerTrigger;
    r.Field("TextPanel", &U::TextPanel);
    r.Field("TextTarget", &U::TextTarget);
    r.Field("TextToShow", &U::TextToShow);
    r.Field("PlayerTag", &U::PlayerTag);
    r.Field("MessageFieldName", &U::MessageFieldName);
    r.Field("boxcollider", &U::boxcollider);
    r.Method("ShowMenssage", &U::ShowMenssage);
    r.Method("HideMenssage", &U::HideMenssage);
}

void UIMenssengerTrigger::Start() {
    // The panel is hidden between messages, so it is looked up among inactive objects too.
    GameObject* panel = nullptr;
    if (Scene* s = SceneManager::GetActiveScene())
        for (GameObject* go : s->ObjectsInOrder(true))
            if (go->name() == MessageFieldName) {
                // The first match in scene order wins if several objects share the name.
                panel = go;
                break;
            }
    // Overwrites whatever the scene data held, with null when nothing matched.
    TextPanel = panel;
    // Passing true includes inactive children, which matters because the panel is normally hidden
    // at this point.
    TextTarget = panel ? panel->GetComponentInChildren<Text>(true) : nullptr;
    // A kinematic body is not moved by forces or gravity, so the area stays where it was placed.
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->isKinematic = true;
}

void UIMenssengerTrigger::OnTriggerEnter(Collider* other) {
    if (other && other->gameObject() && other->gameObject()->CompareTag(PlayerTag)) ShowMenssage();
}

void UIMenssengerTrigger::OnTriggerExit(Collider* other) {
    if (other && other->gameObject() && other->gameObject()->CompareTag(PlayerTag)) HideMenssage();
}

void UIMenssengerTrigger::ShowMenssage() {
    GameObject* panel = TextPanel.get();
    if (!panel) return;
    panel->SetActive(true);
    // The text is optional: a panel without one still appears.
    if (Text* text = TextTarget.get()) text->text = TextToShow;
}

void UIMenssengerTrigger::HideMenssage() {
    GameObject* panel = TextPanel.get();
    if (!panel) return;
    panel->SetActive(false);
    if (Text* text = TextTarget.get()) text->text.clear();
}
