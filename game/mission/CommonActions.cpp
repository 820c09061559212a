#include "game/mission/CommonActions.h"

#include <cmath>

#include "engine/core/Color.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Screen.h"
#include "engine/platform/UrlOpener.h"
#include "engine/scene/Find.h"
#include "engine/scene/Reflect.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/menu/PreferenceKeys.h"
#include "game/mission/GameManagerAndUI.h"
#include "game/mission/LevelHooks.h"
#include "game/player/ThirdPersonController.h"

using namespace engine;

BRAWLER_COMPONENT(CommonActions, Component) {
    using C = CommonActions;
    r.Field("allDescs", &C::allDescs);
    r.Field("allObjectives", &C::allObjectives);
    r.Field("allAudioSources", &C::allAudioSources);
    r.Field("suspanceAuds", &C::suspanceAuds);
    r.Field("allAudioClips", &C::allAudioClips);
    r.Field("mainSH", &C::mainSH);
    r.Field("sh_Punch", &C::sh_Punch);
    r.Field("anyEvntScript", &C::anyEvntScript);
    r.Field("bikeMain", &C::bikeMain);
    r.Field("bikeDummy", &C::bikeDummy);
    r.Field("finalBoatCam", &C::finalBoatCam);
    r.Field("blackScreen", &C::blackScreen);
    r.Field("pointerImg", &C::pointerImg);
    r.Field("rateUs_Screen", &C::rateUs_Screen);
    r.Field("rateUsAddress", &C::rateUsAddress);

    r.Method("NextObjective", &C::NextObjective);
    r.Method("CallNextDescription", &C::CallNextDescription);
    r.Method("ActivateStuff", &C::ActivateStuff);
    r.Method("SetAnmations", &C::SetAnmations);
    r.Method("Description", &C::Description);
    r.Method("CallPointerFadingControl", &C::CallPointerFadingControl);
    r.Method("PointerFadingControl", &C::PointerFadingControl);
    r.Method("CallSH_HitsPunch", &C::CallSH_HitsPunch);
    r.Method("ObjectiveComplete", &C::ObjectiveComplete);
    r.Method("GameComplete", &C::GameComplete);
    r.Method("CreateStartUp", &C::CreateStartUp);
    r.Method("EmbienceController", &C::EmbienceController);
    r.Method("AllAudioSources_Activate", &C::AllAudioSources_Activate);
    r.Method("RateUs_ScreenPopup", &C::RateUs_ScreenPopup);
    r.Method("RateUs", &C::RateUs);
    r.Method("Indicator", &C::Indicator);
}

namespace {

// The level manager reaches the objective controller through these hooks, so it builds and
// plays without one.
Component* FindObjectivesForLevel() { return CommonActions::Instance(); }
void PauseForLevel(Component& c) {
    if (auto* o = dynamic_cast<CommonActions*>(&c)) o->PauseObjectives();
}
void ResumeForLevel(Component& c) {
    if (auto* o = dynamic_cast<CommonActions*>(&c)) o->ResumeObjectives();
}

[[maybe_unused]] const bool kLevelHooks = [] {
    LevelHooks::FindObjectives = &FindObjectivesForLevel;
    LevelHooks::PauseObjectives = &PauseForLevel;
    LevelHooks::ResumeObjectives = &ResumeForLevel;
    return true;
}();

Animation* ClipsOf(Image* image) { return image ? image->GetComponent<Animation>() : nullptr; }

}  // namespace

CommonActions* CommonActions::Instance() {
    if (CommonActions* held = instance.get(); held && !GameObject::IsDestroyed(held)) return held;
    CommonActions* found = FindObjectOfType<CommonActions>();
    instance = found;
    return found;
}

void CommonActions::WarnOnce(const std::string& what) {
    if (!warned_.insert(what).second) return;
    Diag::Warning(gameObject()->transform()->Path() + ": CommonActions." + what);
}

AudioSource* CommonActions::Source(int index) const {
    if (index < 0 || index >= static_cast<int>(allAudioSources.size())) return nullptr;
    return allAudioSources[index].get();
}

AudioClip* CommonActions::Clip(int index) const {
    if (index < 0 || index >= static_cast<int>(allAudioClips.size())) return nullptr;
    return allAudioClips[index].asset.get();
}

GameObject* CommonActions::CurrentTarget() const {
    if (objConter < 0 || objConter >= static_cast<int>(allObjectives.size())) return nullptr;
    return allObjectives[objConter].get();
}

void CommonActions::EnableSource(int index, bool on) {
    if (AudioSource* s = Source(index)) s->SetEnabled(on);
}

void CommonActions::SetVolume(int index, float volume) {
    if (AudioSource* s = Source(index)) s->volume = volume;
}

// ---------------------------------------------------------------------------------------------
// Start and the frame step

void CommonActions::Start() {
    desCounter = kFirstDescription;
    startSHConter = 0;
    isPontrImgEnbld = 0;
    imediateGenertConter = 0;
    demoSkipContrlr = 1;
    objConter = 0;
    instance = this;
    if (allObjectives.empty() || !allObjectives[0])
        WarnOnce("allObjectives[0] is missing");
    StartCoroutine(EmbienceSequence());
    StartCoroutine(CreateStartUpSequence());
    if (Image* black = blackScreen.get()) {
        black->color = Color(0, 0, 0, 1);
        // The opening's fade from black is meant to crawl.
        if (Animation* clips = ClipsOf(black)) (*clips)["Desc BG Anim"].speed = 0.06f;
    }
}

void CommonActions::Update() {
    Indicator();
    if (isPontrImgEnbld != 1) return;
    Image* pointer = pointerImg.get();
    GameObject* target = CurrentTarget();
    GameObject* player = GameManagerAndUI::mainPlayer.get();
    if (!pointer || !target || !player) return;
    const float d = Vector3::Distance(player->transform()->position(), target->transform()->position());
    pointer->SetEnabled(d > kPointerDistance);
}

Vector2 CommonActions::PointerPlacement(const Vector3& p, bool behind, int screenW, int screenH, float halfW,
                                        float halfH) {
    const float minX = halfW, maxX = static_cast<float>(screenW) - halfW;
    const float minY = halfH, maxY = static_cast<float>(screenH) - halfH;
    float x = p.x, y = p.y;
    // Behind the camera the projection mirrors: a target behind on the left shows on the right.
    if (behind) x = x < static_cast<float>(screenW / 2) ? maxX : minX;
    x = std::fmin(std::fmax(x, minX), maxX);
    y = std::fmin(std::fmax(y, minY), maxY);
    return {x, y};
}

void CommonActions::Indicator() {
    Image* pointer = pointerImg.get();
    GameObject* target = CurrentTarget();
    Camera* cam = GameManagerAndUI::mainCam.get();
    if (!pointer || !target || !cam) return;
    RectTransform* rect = pointer->rectTransform();
    if (!rect) return;
    const Rect r = rect->GetPixelAdjustedRect();
    const Vector3 world = target->transform()->position();
    const Vector3 p = cam->WorldToScreenPoint(world);
    const Transform* ct = cam->transform();
    const bool behind = Vector3::Dot(world - ct->position(), ct->forward()) < 0.f;
    const Vector2 at = PointerPlacement(p, behind, Screen::width(), Screen::height(), r.width * 0.5f, r.height * 0.5f);
    rect->SetScreenPosition(at);
}

// ---------------------------------------------------------------------------------------------
// The chain

void CommonActions::NextObjective() {
    if (Image* pointer = pointerImg.get()) pointer->gameObject()->SetActive(true);
    objConter += 1;
    PointerFadingControl(1);
    if (objConter >= static_cast<int>(allObjectives.size())) return;  // the chain has ended
    if (GameObject* next = allObjectives[objConter].get()) next->SetTag("Objective");
    else WarnOnce("allObjectives[" + std::to_string(objConter) + "] is missing");
    if (GameObject* done = allObjectives[objConter - 1].get()) done->SetTag("Untagged");
    else WarnOnce("allObjectives[" + std::to_string(objConter - 1) + "] is missing");
    if (objConter == 3 || objConter == 7) Invoke("SetAnmations", 3.f);
    if (objConter == 4 || objConter == 6 || objConter == 8) {
        ObjectiveComplete();
        if (objConter == 8) {
            if (GameObject* bike = bikeMain.get()) bike->SetActive(true);
            if (GameObject* dummy = bikeDummy.get()) dummy->SetActive(false);
        }
    }
}

void CommonActions::CallNextDescription() {
    desCounter += 1;
    Description(desCounter);
}

void CommonActions::ActivateStuff() {
    if (Image* pointer = pointerImg.get()) pointer->SetEnabled(true);
    isPontrImgEnbld = 1;
    PointerFadingControl(0);
    Description(kFirstDescription);
    NextObjective();
}

void CommonActions::SetAnmations() {
    const int index = objConter + 1;
    if (index < 0 || index >= static_cast<int>(allObjectives.size()) || !allObjectives[index]) {
        WarnOnce("SetAnmations: allObjectives[" + std::to_string(index) + "] is missing");
        return;
    }
    allObjectives[index]->SetName("Animation");
}

// ---------------------------------------------------------------------------------------------
// Descriptions and the pointer

void CommonActions::Description(int pasDesCounter) { StartCoroutine(DescriptionSequence(pasDesCounter)); }

Routine CommonActions::DescriptionSequence(int n) {
    const int count = static_cast<int>(allDescs.size());
    if (n < 0) {
        for (const auto& desc : allDescs) {
            if (!desc) continue;
            desc->Play("Desc FadeIn");
            desc->gameObject()->SetActive(false);
        }
        co_return;
    }
    if (n >= count || !allDescs[n]) {
        WarnOnce("allDescs[" + std::to_string(n) + "] is missing: no description shown");
        co_return;
    }
    Animation* shown = allDescs[n].get();
    shown->gameObject()->SetActive(true);
    shown->Play("Desc FadeIn");
    co_await WaitForSeconds(1.f);
    // The panel may have gone with its scene while we waited.
    if (n < static_cast<int>(allDescs.size()) && allDescs[n]) allDescs[n]->gameObject()->SetActive(false);
    if (n + 1 >= static_cast<int>(allDescs.size())) co_return;
    if (Animation* next = allDescs[n + 1].get()) {
        next->gameObject()->SetActive(true);
        next->Play("Desc FadeOut");
    }
}

void CommonActions::CallPointerFadingControl(int pasIsFading) { PointerFadingControl(pasIsFading); }

void CommonActions::PointerFadingControl(int isPointrFading) {
    StartCoroutine(PointerFadingSequence(isPointrFading));
}

void CommonActions::PlayPointer(const char* clip) {
    if (Animation* clips = ClipsOf(pointerImg.get())) clips->Play(clip);
}

// Each start with 0 adds a loop of its own; loops pile up over a level's resumes by design.
Routine CommonActions::PointerFadingSequence(int f) {
    PlayPointer("Pointer Fading");
    if (f != 0) co_return;
    for (;;) {
        const int s = Random::Range(30, 90);
        co_await WaitForSeconds(static_cast<float>(s));
        PlayPointer("Pointer Fadin");
        co_await WaitForSeconds(static_cast<float>(s));
        PlayPointer("Pointer Fading");
    }
}

void CommonActions::SetDescriptionTexts(bool on) {
    for (const auto& desc : allDescs) {
        if (!desc) continue;
        if (Text* text = desc->GetComponentInChildren<Text>(true)) text->SetEnabled(on);
    }
}

// ---------------------------------------------------------------------------------------------
// Sounds

void CommonActions::AllAudioSources_Activate(int pasAudSorceConter) {
    for (size_t i = 1; i < allAudioSources.size(); ++i)
        if (AudioSource* s = allAudioSources[i].get()) s->SetEnabled(pasAudSorceConter == 1);
}

void CommonActions::EmbienceController() { StartCoroutine(EmbienceSequence()); }

Routine CommonActions::EmbienceSequence() {
    for (;;) {
        ambienceRandContrlr = Random::Range(5, 30);
        co_await WaitForSeconds(static_cast<float>(ambienceRandContrlr));
        AudioSource* source = Source(kAmbienceSource);
        AudioClip* clip = Clip(kAmbienceClip);
        if (source && clip) source->PlayOneShot(allAudioClips[kAmbienceClip]);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequences

void CommonActions::CreateStartUp() { StartCoroutine(CreateStartUpSequence()); }

Routine CommonActions::CreateStartUpSequence() {
    if (Image* black = blackScreen.get()) black->color = Color(0, 0, 0, 1);
    demoSkipContrlr = 0;
    Description(-1);
    EnableSource(kClearSource, false);
    co_await WaitForSeconds(1.f);
    co_await WaitForSeconds(2.f);
    EnableSource(kClearSource, false);
    EnableSource(kAmbienceSource, true);
    EnableSource(kStreetSource, true);
    if (AudioSource* source = Source(kAmbienceSource); source && Clip(kOpeningClip))
        source->PlayOneShot(allAudioClips[kOpeningClip]);
    co_await WaitForSeconds(5.f);
    ActivateStuff();
}

void CommonActions::ObjectiveComplete() { StartCoroutine(ObjectiveCompleteSequence()); }

Routine CommonActions::ObjectiveCompleteSequence() {
    if (AudioSource* s = Source(kDefeatSource)) s->gameObject()->SetActive(true);
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    if (game) {
        game->LevelIsClearNow();
        if (GameObject* enemies = game->enmiesOnly.get()) enemies->SetActive(false);
    }
    co_await WaitForSeconds(3.f);
    for (const auto& s : allAudioSources)
        if (s) s->volume = 0.f;
    EnableSource(kClearSource, true);
    SetVolume(kClearSource, 1.f);
    SetDescriptionTexts(false);
    RateUs_ScreenPopup();
}

void CommonActions::CallSH_HitsPunch() { StartCoroutine(SH_HitsPunchSequence()); }

Routine CommonActions::SH_HitsPunchSequence() {
    EnableSource(kPunchSource, true);
    co_await WaitForSeconds(1.f);
    if (AudioSource* s = Source(kPunchHitSource)) {
        s->SetEnabled(true);
        s->gameObject()->SetActive(true);
    }
    co_await WaitForSeconds(4.f);
    if (GameManagerAndUI* game = GameManagerAndUI::Instance()) game->DirectSetCanvasPages(6);
    co_await WaitForSeconds(2.f);
    // The level manager's own player first: it is the character the shop selected.
    GameManagerAndUI* game = GameManagerAndUI::Instance();
    ThirdPersonController* player = game ? game->PlayerCharacter.get() : nullptr;
    if (!player) player = ThirdPersonController::Instance();
    if (player) player->Health = 0.f;
}

void CommonActions::GameComplete() { StartCoroutine(GameCompleteSequence()); }

Routine CommonActions::GameCompleteSequence() {
    for (const auto& s : allAudioSources) {
        if (!s) continue;
        s->SetEnabled(false);
        s->volume = 0.f;
    }
    if (GameManagerAndUI* game = GameManagerAndUI::Instance()) {
        if (GameObject* enemies = game->enmiesOnly.get()) enemies->SetActive(false);
        game->SetPlayerMeshesON_OFF(0);
    }
    co_await WaitForSeconds(2.f);
    if (GameManagerAndUI* game = GameManagerAndUI::Instance()) game->DirectSetCanvasPages(0);
    EnableSource(kFinalMusicSource, true);
    SetVolume(kFinalSeaSource, 0.8f);
    if (Camera* view = GameManagerAndUI::mainCam.get()) view->gameObject()->SetActive(false);
    if (Camera* final = finalBoatCam.get()) final->gameObject()->SetActive(true);
    else WarnOnce("finalBoatCam is not set: the final sequence has no camera of its own");
    co_await WaitForSeconds(5.f);
    EnableSource(kFinalSeaSource, true);
    SetVolume(kFinalSeaSource, 0.6f);
    co_await WaitForSeconds(11.f);
    PreferenceStore::SetInt(PreferenceKeys::RateUsPopUps, 7);
    RateUs_ScreenPopup();
    if (GameManagerAndUI* game = GameManagerAndUI::Instance()) game->DirectSetCanvasPages(8);
    EnableSource(kFinalSeaSource, false);
    EnableSource(kFinalMusicSource, false);
    EnableSource(kClearSource, true);
    SetVolume(kClearSource, 1.f);
}

// ---------------------------------------------------------------------------------------------
// The rate pop-up

void CommonActions::RateUs_ScreenPopup() {
    const int shown = PreferenceStore::GetInt(PreferenceKeys::RateUsPopUps);
    const bool show = shown == 7;
    PreferenceStore::SetInt(PreferenceKeys::RateUsPopUps, show ? 0 : shown + 1);
    if (GameObject* popup = rateUs_Screen.get()) popup->SetActive(show);
}

void CommonActions::RateUs() {
    if (rateUsAddress.empty()) {
        WarnOnce("rateUsAddress is empty: no store page to open");
        return;
    }
    UrlOpener::OpenURL(rateUsAddress);
}

// ---------------------------------------------------------------------------------------------
// Pause and resume, for the level manager

void CommonActions::PauseObjectives() {
    if (GameObject* attacker = mainSH.get()) attacker->SetActive(false);
    SetDescriptionTexts(false);
}

void CommonActions::ResumeObjectives() {
    if (GameObject* attacker = mainSH.get()) attacker->SetActive(true);
    PointerFadingControl(0);
    SetDescriptionTexts(true);
    for (const auto& s : allAudioSources)
        if (s) s->volume = 1.f;
    EnableSource(kClearSource, false);
    if (AudioSource* s = Source(kDefeatSource)) s->gameObject()->SetActive(false);
}
