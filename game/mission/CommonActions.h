#pragma once
// The objective controller: one per level scene. It runs the level's story: the chain of
// objective targets the player visits one after another, the description panels that say what
// to do next, the on-screen pointer toward the current target, the sound bed, and the scripted
// sequences played at fixed moments (the opening, a checkpoint clear, the attackers' fatal
// punch, the final cut-scene). It never detects a target itself: the player's contacts call
// NextObjective and CallNextDescription. It pays nothing and shows no page of its own; the
// level manager clears the level, switches pages and hides the player.
//
// Sound sources and clips are reached by fixed index (the indexes are part of the scene
// contract, see the constants below); a level with fewer entries has no sound there.
#include <set>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneModule.h"
#include "engine/ui/Image.h"

class CommonActions : public engine::Component {
public:
    // Scene data, in the order level designers fill it.
    std::vector<engine::Ref<engine::Animation>> allDescs;       // description panels by index; clips "Desc FadeIn", "Desc FadeOut"
    std::vector<engine::Ref<engine::GameObject>> allObjectives; // targets in order; entry 0 is "before the first"
    std::vector<engine::Ref<engine::AudioSource>> allAudioSources;  // the level's sources by fixed index
    std::vector<engine::Ref<engine::AudioSource>> suspanceAuds;     // kept for scene data; nothing reads it
    std::vector<engine::AssetRef<engine::AudioClip>> allAudioClips; // one-shot clips by fixed index
    engine::Ref<engine::GameObject> mainSH;          // the main attacker; off while paused
    engine::PrefabRef sh_Punch;                      // cut-scene spawned when an attacker reaches the player
    engine::Ref<engine::GameObject> anyEvntScript;   // kept for scene data; nothing reads it
    engine::Ref<engine::GameObject> bikeMain;        // the ridable motorcycle, on from objective 8
    engine::Ref<engine::GameObject> bikeDummy;       // its static stand-in until then
    engine::Ref<engine::Camera> finalBoatCam;        // the final cut-scene's camera
    engine::Ref<engine::Image> blackScreen;          // full-screen image with the clip "Desc BG Anim"
    engine::Ref<engine::Image> pointerImg;           // the pointer; clips "Pointer Fading", "Pointer Fadin"
    engine::Ref<engine::GameObject> rateUs_Screen;   // the rate-the-game pop-up
    std::string rateUsAddress;                       // store page RateUs opens (another game of the maker)

    // Class-wide: they live for the whole process; Start resets the ones marked "start".
    static inline int ambienceRandContrlr = 0;   // s, the last ambience delay drawn
    static inline int objConter = 0;             // start: 0; index of the current target
    static inline int disConter = 0;             // kept; nothing reads it
    static inline int startSHConter = 0;         // start: 0; 2 once the attacker area is entered
    static inline int isPontrImgEnbld = 0;       // start: 0; 1 once the pointer is on
    static inline int imediateGenertConter = 0;  // start: 0
    static inline int demoSkipContrlr = 1;       // start: 1; 0 once the opening runs
    static inline int desCounter = 14;           // start: 14; the description last started

    // Fixed indexes of the scene contract.
    static constexpr int kFirstDescription = 14;
    static constexpr int kAmbienceSource = 0, kIndoorSource = 2, kStreetSource = 3, kPunchSource = 6,
                         kPunchHitSource = 7, kClearSource = 8, kFinalMusicSource = 10, kFinalSeaSource = 11,
                         kDefeatSource = 12;
    static constexpr int kAmbienceClip = 0, kThudClip = 1, kOpeningClip = 5, kDefeatClip = 6,
                         kSetToAnimationClip = 12, kAnimationClip = 13;
    // Past this distance (m) the pointer shows; closer, the target is in plain sight.
    static constexpr float kPointerDistance = 30.f;

    // The objective controller of the loaded scene, refilled when the one held is gone.
    static CommonActions* Instance();

    void Start() override;
    void Update() override;

    // The chain.
    void NextObjective();
    void CallNextDescription();
    void ActivateStuff();
    void SetAnmations();
    // Timed sequences, each started by its operation so scene events, Invoke and other
    // components reach them by name.
    void Description(int pasDesCounter);
    void CallPointerFadingControl(int pasIsFading);
    void PointerFadingControl(int isPointrFading);
    void CallSH_HitsPunch();
    void ObjectiveComplete();
    void GameComplete();
    void CreateStartUp();
    void EmbienceController();
    // Sounds and the pop-up.
    void AllAudioSources_Activate(int pasAudSorceConter);
    void RateUs_ScreenPopup();
    void RateUs();
    void Indicator();

    // Where the pointer goes for a target at screen point p (z = depth along the camera's
    // forward axis; negative behind it) on a screen of the given width and height, for a pointer
    // of the given half size. Shared by Indicator and its tests.
    static engine::Vector2 PointerPlacement(const engine::Vector3& p, bool behind, int screenW, int screenH,
                                            float halfW, float halfH);

    // The level manager's pause and resume reach in here (through its hooks).
    void PauseObjectives();
    void ResumeObjectives();

    // The source or clip at a fixed index, or null when the level has none there.
    engine::AudioSource* Source(int index) const;
    engine::AudioClip* Clip(int index) const;
    // The current target, or null before the first objective or past the end of the chain.
    engine::GameObject* CurrentTarget() const;

private:
    engine::Routine DescriptionSequence(int n);
    engine::Routine PointerFadingSequence(int f);
    engine::Routine SH_HitsPunchSequence();
    engine::Routine ObjectiveCompleteSequence();
    engine::Routine GameCompleteSequence();
    engine::Routine CreateStartUpSequence();
    engine::Routine EmbienceSequence();
    void PlayPointer(const char* clip);
    void EnableSource(int index, bool on);
    void SetVolume(int index, float volume);
    void SetDescriptionTexts(bool on);
    void WarnOnce(const std::string& what);

    std::set<std::string> warned_;
    static inline engine::Ref<CommonActions> instance;
};
