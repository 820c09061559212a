/*
 * Builds a story level as JSON on disk, loads it as a real scene and gives tests short ways to
 * drive and inspect it. LoadStory has to come first: it writes the clip files, splices the
 * generated objects into the base level, loads the result and sets the scene, game and story
 * pointers that the lookups depend on. The generated JSON and the lookups share their paths and
 * indexes, so a renamed object or a changed count must be followed through on both sides. After
 * loading, tests move time with Seconds and stand in for the physics step with Touch.
 */
#pragma once
// The mission fixture's small level with an objective controller added: twenty description
// panels (fade clips, a text each), ten targets on a line north of the player, thirteen sound
// sources, the pointer on a screen canvas, the motorcycle and its stand-in, the final camera
// and the rate pop-up.
#include <string>

#include "engine/physics/Collision.h"
#include "game/mission/CommonActions.h"
#include "game_mission/LevelFixture.h"

namespace test {

class StoryFixture : public LevelFixture {
protected:
    // Panels run from D0 to D19. StoryObjects and PanelsUp both loop to this count, so one change
    // here keeps them in step.
    static constexpr int kPanels = 20;
    // Targets stand 10 m apart starting at z = 0, which puts the last one at z = 90.
    static constexpr int kTargets = 10;

    // The curve holds the scale at 1 from start to end, so playing a clip takes half a second but
    // changes nothing visible.
    static std::string Clip(const std::string& name) {
        return R"({"name": ")" + name + R"(", "length": 0.5, "curves": [{"path": "", "component": "Transform",
            "field": "localScale.x", "keys": [[0, 1], [0.5, 1]]}]})";
    }

    // File names swap spaces for underscores while the clip inside keeps its spaced name: "Desc
    // FadeIn" is stored in Desc_FadeIn.clip.json. ClipList makes the same swap, so the two must
    // change together.
    void WriteClips() {
        std::filesystem::path root = MissionContent() / "story";
        std::filesystem::create_directories(root);
        for (const char* name : {"Desc FadeIn", "Desc FadeOut", "Pointer Fading", "Pointer Fadin", "Desc BG Anim", "Activated"}) {
            std::string file = name;
            for (char& c : file) if (c == ' ') c = '_';
            std::ofstream(root / (file + ".clip.json")) << Clip(name);
        }
    }

    static std::string ClipList(std::initializer_list<const char*> names) {
        std::string out = "[";
        for (const char* n : names) {
            std::string file = n;
            for (char& c : file) if (c == ' ') c = '_';
            // The opening bracket already makes the length 1, so only the first entry goes without
            // a comma.
            out += std::string(out.size() > 1 ? ", " : "") + "\"story/" + file + ".clip.json\"";
        }
        return out + "]";
    }

    // The text begins with a comma because it is inserted behind the last object of the base
    // level; without it the combined JSON would not parse.
    std::string StoryObjects() const {
        std::string descs, descRefs, targets, sources, sourceRefs, clips;
        for (int i = 0; i < kPanels; ++i) {
            descs += std::string(i ? "," : "") + R"({"name": "D)" + std::to_string(i) +
                     R"(", "active": false, "components": [{"type": "RectTransform"}, {"type": "Animation", "fields": {"playAutomatically": false, "clips": )" +
                     ClipList({"Desc FadeIn", "Desc FadeOut"}) + R"(}}], "children": [{"name": "Text", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "panel )" +
                     std::to_string(i) + R"("}}]}]})";
            descRefs += std::string(i ? "," : "") + "\"StoryCanvas/Descs/D" + std::to_string(i) + "\"";
        }
        for (int i = 0; i < kTargets; ++i) {
            targets += std::string(i ? "," : "") + R"({"name": "SetToAnimation", "transform": {"position": [0, 0, )" +
                       std::to_string(10 * i) + R"(]}, "components": [{"type": "Animation", "fields": {"playAutomatically": false, "clips": )" +
                       ClipList({"Activated"}) + "}}]}";
        }
        for (int i = 0; i < 13; ++i) {
            sources += std::string(i ? "," : "") + R"({"name": "S)" + std::to_string(i) +
                       R"(", "components": [{"type": "AudioSource", "enabled": false, "fields": {"playOnAwake": false}}]})";
            sourceRefs += std::string(i ? "," : "") + "\"Sounds/S" + std::to_string(i) + "\"";
        }
        // There is one clip more than there are sources, and they all name the same sound file.
        for (int i = 0; i < 14; ++i) clips += std::string(i ? "," : "") + "\"sounds/objectives/new.wav\"";
        return R"(,
  {"name": "Story", "components": [{"type": "CommonActions", "fields": {
     "allDescs": [)" + descRefs + R"(], "allAudioSources": [)" + sourceRefs + R"(], "allAudioClips": [)" + clips + R"(],
     "mainSH": "Attacker", "bikeMain": "Bike", "bikeDummy": "BikeDummy", "finalBoatCam": "FinalCam",
     "blackScreen": "StoryCanvas/Black", "pointerImg": "StoryCanvas/Pointer", "rateUs_Screen": "StoryCanvas/RateUs",
     "rateUsAddress": "https://play.google.com/store/apps/details?id=com.example.other"}}]},
  {"name": "Targets", "children": [)" + targets + R"(]},
  {"name": "Sounds", "children": [)" + sources + R"(]},
  {"name": "Attacker", "tag": "Main SH"},
  {"name": "Bike", "active": false}, {"name": "BikeDummy"},
  {"name": "FinalCam", "active": false, "components": [{"type": "Camera", "fields": {"depth": 5}}]},
  {"name": "StoryCanvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
     {"name": "Descs", "components": [{"type": "RectTransform"}], "children": [)" + descs + R"(]},
     {"name": "Black", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Animation", "fields": {"playAutomatically": false, "clips": )" +
               ClipList({"Desc BG Anim"}) + R"(}}]},
     {"name": "Pointer", "components": [{"type": "RectTransform", "fields": {"sizeDelta": [60, 40]}}, {"type": "Image", "enabled": false},
        {"type": "Animation", "fields": {"playAutomatically": false, "clips": )" + ClipList({"Pointer Fading", "Pointer Fadin"}) + R"(}}]},
     {"name": "RateUs", "active": false, "components": [{"type": "RectTransform"}]}]})";
    }

    // Loads the level with the story (wake-up runs); the first Step starts it.
    bool LoadStory() {
        // The level refers to the clips by path, so their files are written before the scene is
        // loaded.
        WriteClips();
        std::filesystem::path root = MissionContent();
        std::string level = kLevelJson;
        // 11 is the length of the countdown mark. If the base level lost that mark, find would
        // return npos and replace would throw.
        level.replace(level.find("%COUNTDOWN%"), 11, "600");
        // The last "]}" closes the object array and then the level, so the new objects land at the
        // end of that array.
        level.insert(level.rfind("]}"), StoryObjects());
        std::ofstream(root / "scenes" / "mission_menu.json") << R"({"name": "mission_menu", "objects": [{"name": "Menu"}]})";
        std::ofstream(root / "scenes" / "mission_level.json") << level;
        // The order gives the scenes their build indexes, and kLevelIndex has to pick the second
        // entry.
        engine::SceneManager::SetBuildList({"scenes/mission_menu.json", "scenes/mission_level.json"});
        if (!engine::SceneManager::LoadSceneNow(kLevelIndex)) return false;
        scene = engine::SceneManager::GetActiveScene();
        game = GameManagerAndUI::Instance();
        story = CommonActions::Instance();
        if (!game || !story) return false;
        game->PlayerCharacter = Object("Player0")->GetComponent<ThirdPersonController>();
        // The targets all have the same name, so they are taken by child position. The list is
        // filled after wake-up but before the first Step.
        for (int i = 0; i < kTargets; ++i)
            story->allObjectives.push_back(Object("Targets")->transform()->GetChild(i)->gameObject());
        return true;
    }

    // Adding 0.5 rounds to the nearest frame, so a product that falls just under a whole number
    // does not lose one: 3.1 s gives 186 frames.
    void Seconds(double s) { Step(static_cast<int>(s * 60.0 + 0.5)); }
    engine::GameObject* Target(int i) const { return story->allObjectives[i].get(); }
    engine::GameObject* Panel(int i) const { return Object("StoryCanvas/Descs/D" + std::to_string(i)); }
    // The panels that are up, as indexes.
    std::vector<int> PanelsUp() const {
        // Indexes come out in ascending order, so a test can compare the result with a plain list.
        std::vector<int> up;
        for (int i = 0; i < kPanels; ++i)
            if (Panel(i)->activeSelf()) up.push_back(i);
        return up;
    }
    engine::AudioSource* Sound(int i) const { return story->Source(i); }
    // The player touching a target, as the physics step reports it.
    void Touch(engine::GameObject* target) {
        // Only the touched object is filled in; the other collision fields keep their defaults, so
        // a handler that reads them gets no real contact data.
        engine::Collision c;
        c.gameObject = target;
        Player()->OnCollisionEnter(c);
    }

    // Null until LoadStory has found the component; Target and Sound dereference it unchecked.
    CommonActions* story = nullptr;
};

}  // namespace test
