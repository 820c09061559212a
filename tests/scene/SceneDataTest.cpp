/*
 * Checks how scene and prefab JSON becomes live objects, and how live objects are written back as
 * a dump. The registrations near the top tie JSON names to the members of Patrol, Waypoint and
 * Gait; loads, error messages, event calls and dumps go by those names. Tests load either inline
 * JSON or files that they first write under testContent(), which adds its folder to the content
 * roots. The failure tests load a good scene first, to prove that a refused load leaves it active.
 * The prefab tests check that references inside a template point into the new copy, while outside
 * ones stay.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/scene/Reflect.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// The numbers must match the list given to BRAWLER_ENUM, which lets scene data say "Sprint" for 2;
// a new value needs an entry in both.
enum class Gait { Walk = 0, Run = 1, Sprint = 2 };

struct Waypoint {
    Vector3 Position{0, 0, 0};
    float Wait = 0;
    std::vector<std::string> Tags;
};

class Patrol : public Component {
public:
    bool Loop = false;
    int Count = 0;
    float Speed = 1;
    std::string Label;
    Gait Mode = Gait::Walk;
    Vector2 Size{0, 0};
    Vector3 Offset{0, 0, 0};
    Quaternion Facing = Quaternion::identity();
    Color Tint = Color(1, 1, 1, 1);
    LayerMask Mask;
    // Scene data gives these handles as object paths. The member's type decides what a path
    // yields: the object itself, its Transform, or its Patrol.
    Ref<GameObject> Target;
    Ref<Transform> Anchor;
    Ref<Patrol> Partner;
    std::vector<Waypoint> Route;
    std::array<int, 3> Slots{};
    std::vector<Ref<GameObject>> Crowd;
    SceneEvent OnArrive;
    // Has no Field line in the registration, so scene data cannot set it; the event operations
    // below are what change it.
    int Arrivals = 0;
    void Arrive() { ++Arrivals; }
    void ArriveBy(int n) { Arrivals += n; }
};

}  // namespace

BRAWLER_ENUM(Gait, "Gait", {{"Walk", 0}, {"Run", 1}, {"Sprint", 2}});
BRAWLER_RECORD(Waypoint, "Waypoint") {
    r.Field("Position", &Waypoint::Position);
    r.Field("Wait", &Waypoint::Wait);
    r.Field("Tags", &Waypoint::Tags);
}
// The strings are the keys used in scene data and dumps, so changing one breaks JSON that uses it.
// A key with no entry here is refused as "no such field", and event entries can call just the two
// operations listed at the end.
BRAWLER_COMPONENT(Patrol, Component) {
    r.Field("Loop", &Patrol::Loop);
    r.Field("Count", &Patrol::Count);
    r.Field("Speed", &Patrol::Speed);
    r.Field("Label", &Patrol::Label);
    r.Field("Mode", &Patrol::Mode);
    r.Field("Size", &Patrol::Size);
    r.Field("Offset", &Patrol::Offset);
    r.Field("Facing", &Patrol::Facing);
    r.Field("Tint", &Patrol::Tint);
    r.Field("Mask", &Patrol::Mask);
    r.Field("Target", &Patrol::Target);
    r.Field("Anchor", &Patrol::Anchor);
    r.Field("Partner", &Patrol::Partner);
    r.Field("Route", &Patrol::Route);
    r.Field("Slots", &Patrol::Slots);
    r.Field("Crowd", &Patrol::Crowd);
    r.Field("OnArrive", &Patrol::OnArrive);
    r.Method("Arrive", &Patrol::Arrive);
    r.Method("ArriveBy", &Patrol::ArriveBy);
}

namespace {

using SceneDataTest = test::SceneFixture;

// A content root of the tests' own, searched before the project's.
std::filesystem::path testContent() {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    std::filesystem::path root = std::filesystem::path(base ? base : "/tmp") / "scene-content";
    std::filesystem::create_directories(root / "prefabs");
    std::filesystem::create_directories(root / "scenes");
    // A static initializer runs once per process, so the root is added on the first call and not
    // again; the comma expression throws away AddRoot's result and stores true.
    static bool added = (Content::AddRoot(root.string()), true);
    (void)added;
    return root;
}

// Guard refers to Guard2, which is listed after it, so loading this needs references to be
// resolved once the objects exist, not while reading in order. Some values are partial: Offset
// gives y alone, Slots two of three numbers, and the last event entry names no component.
const char* kPatrolScene = R"({
  "name": "patrols",
  "objects": [
    {"name": "Street", "layer": "Terrain", "children": [
      {"name": "Corner", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2}}
    ]},
    {"name": "Guard", "tag": "Enemy", "components": [
      {"type": "Patrol", "fields": {
        "Loop": true, "Count": 3, "Speed": 2.5, "Label": "north gate", "Mode": "Sprint",
        "Size": [1, 2], "Offset": {"y": 4}, "Facing": {"euler": [0, 180, 0]}, "Tint": "#FF000080",
        "Mask": ["Default", "Walls"], "Target": "Street/Corner", "Anchor": "Street",
        "Partner": "Guard2",
        "Route": [{"Position": [1, 0, 0], "Wait": 2, "Tags": ["a"]}, {"Position": [2, 0, 0]}],
        "Slots": [4, 5], "Crowd": ["Street", null],
        "OnArrive": [{"target": "Guard2", "component": "Patrol", "method": "ArriveBy", "arg": 2},
                     {"target": "Guard2", "method": "Arrive"}]
      }}
    ]},
    {"name": "Guard2", "components": [{"type": "Patrol", "enabled": false}]}
  ]
})";

TEST_F(SceneDataTest, EveryFieldKindLoadsFromSceneData) {
    ASSERT_TRUE(Load(kPatrolScene)) << SceneManager::lastError();
    EXPECT_EQ(scene->name(), "patrols");
    GameObject* guard = scene->FindByPath("Guard");
    auto* p = guard->GetComponent<Patrol>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->Loop);
    EXPECT_EQ(p->Count, 3);
    EXPECT_FLOAT_EQ(p->Speed, 2.5f);
    EXPECT_EQ(p->Label, "north gate");
    EXPECT_EQ(p->Mode, Gait::Sprint);
    EXPECT_TRUE(p->Size == Vector2(1, 2));
    EXPECT_TRUE(p->Offset == Vector3(0, 4, 0));
    EXPECT_TRUE(p->Facing * Vector3::forward() == Vector3::back());
    // The last two hex digits are alpha: 80 is 128, so the result is 128 / 255, about 0.5.
    EXPECT_NEAR(p->Tint.a, 128 / 255.f, 1e-6f);
    EXPECT_EQ(p->Mask.value, (1u << 0) | (1u << 9));
    EXPECT_EQ(p->Target.get(), scene->FindByPath("Street/Corner"));
    EXPECT_EQ(p->Anchor.get(), scene->FindByPath("Street")->transform());
    auto* partner = scene->FindByPath("Guard2")->GetComponent<Patrol>();
    EXPECT_EQ(p->Partner.get(), partner);
    EXPECT_FALSE(partner->enabled());
    ASSERT_EQ(p->Route.size(), 2u);
    EXPECT_FLOAT_EQ(p->Route[0].Wait, 2.f);
    EXPECT_EQ(p->Route[0].Tags, std::vector<std::string>{"a"});
    EXPECT_TRUE(p->Route[1].Position == Vector3(2, 0, 0));
    EXPECT_EQ(p->Slots, (std::array<int, 3>{4, 5, 0}));
    ASSERT_EQ(p->Crowd.size(), 2u);
    // The null entry keeps its place in the list as an empty handle, so the size is still 2.
    EXPECT_FALSE(p->Crowd[1]);
    EXPECT_EQ(guard->tag(), "Enemy");
    EXPECT_EQ(scene->FindByPath("Street")->layer(), 8);
    Transform* corner = scene->FindByPath("Street/Corner")->transform();
    EXPECT_TRUE(corner->localScale() == Vector3(2, 2, 2));
    EXPECT_TRUE(corner->forward() == Vector3::right());

    // Both entries reach Guard2: ArriveBy(2) adds 2 and Arrive() adds 1, giving 3. Its Patrol is
    // disabled, which does not stop events.
    p->OnArrive.Invoke();
    EXPECT_EQ(partner->Arrivals, 3);
}

TEST_F(SceneDataTest, DumpWritesEveryObjectAndItsFields) {
    ASSERT_TRUE(Load(kPatrolScene));
    nlohmann::json dump = SceneDump::ToJson(*scene);
    ASSERT_EQ(dump["objects"].size(), 4u);
    // Children follow their parent, so the order is Street, Street/Corner, Guard, Guard2, and
    // index 2 is Guard.
    auto& guard = dump["objects"][2];
    EXPECT_EQ(guard["path"], "Guard");
    EXPECT_EQ(guard["components"][0]["type"], "Patrol");
    EXPECT_EQ(guard["components"][0]["fields"]["Mode"], "Sprint");
    EXPECT_EQ(guard["components"][0]["fields"]["Target"], "Street/Corner");
    // A handle to a component is written as an object that names the component type, while Target,
    // a handle to a game object, is a bare path.
    EXPECT_EQ(guard["components"][0]["fields"]["Partner"]["component"], "Patrol");
    EXPECT_EQ(guard["components"][0]["fields"]["Mask"], 513);
    std::string h1 = SceneDump::StateHash(*scene);
    scene->FindByPath("Guard")->GetComponent<Patrol>()->Count = 4;
    EXPECT_NE(SceneDump::StateHash(*scene), h1);
}

struct BadScene {
    const char* name;
    const char* json;
    const char* message;  // the one diagnostic must contain this
};
// A failing case prints as its name, not as raw bytes.
void PrintTo(const BadScene& c, std::ostream* os) { *os << c.name; }

// Runs the one test body below once per row of the table; GetParam() gives the row.
class SceneLoadErrors : public test::SceneFixture, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneLoadErrors, AreRefusedWithOneMessageAndTheSceneStays) {
    ASSERT_TRUE(Load(R"({"name": "good", "objects": [{"name": "Keep", "components": [{"type": "Patrol"}]}]})"));
    Step();
    // Drops any messages of the good load and its first frame, so the count of 1 below belongs to
    // the bad load.
    log.Clear();
    EXPECT_FALSE(Load(GetParam().json, "levels/bad.json"));
    auto diags = log.Diagnostics();
    // Must be an ASSERT: the lines below read diags[0], which does not exist in an empty list. The
    // failure message guards against the same case.
    ASSERT_EQ(diags.size(), 1u) << (diags.empty() ? "" : diags[0]);
    EXPECT_NE(diags[0].find("levels/bad.json"), std::string::npos) << diags[0];
    EXPECT_NE(diags[0].find(GetParam().message), std::string::npos) << diags[0];
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "good");
    EXPECT_NE(SceneManager::GetActiveScene()->FindByPath("Keep"), nullptr);
    Step();  // and it keeps running
}

// A row pairs broken JSON with the part of the message that identifies the problem, such as the
// path to it: WrongFieldType nests B under A, so its message must say 'A/B'. The lambda names the
// test after the row, and GoogleTest needs those names to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, SceneLoadErrors,
    ::testing::Values(
        BadScene{"Malformed", R"({"objects": [ {"name": "A" ]})", "malformed JSON"},
        BadScene{"NotAnObject", R"([1, 2])", "must hold a JSON object"},
        BadScene{"UnknownType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                 "object 'A', component 'Nope': unknown component type"},
        BadScene{"UnknownField", R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "fields": {"Sped": 1}}]}]})",
                 "object 'A', component 'Patrol', field 'Sped': no such field"},
        BadScene{"WrongFieldType",
                 R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Patrol", "fields": {"Count": "three"}}]}]}]})",
                 "object 'A/B', component 'Patrol', field 'Count': expected an integer"},
        BadScene{"DanglingReference",
                 R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "fields": {"Target": "Nowhere/Else"}}]}]})",
                 "field 'Target': reference 'Nowhere/Else' does not resolve"},
        BadScene{"ReferenceOfWrongType",
                 R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Patrol", "fields": {"Partner": "A"}}]}]})",
                 "field 'Partner': object 'A' has no Patrol"},
        BadScene{"BadEnum", R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "fields": {"Mode": "Crawl"}}]}]})",
                 "expected one of Gait (Walk, Run, Sprint)"},
        BadScene{"BadLayerName", R"({"objects": [{"name": "A", "layer": "Lava"}]})", "object 'A', field 'layer'"},
        BadScene{"BadMaskName", R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "fields": {"Mask": ["Lava"]}}]}]})",
                 "no layer is named 'Lava'"},
        BadScene{"BadRecordField",
                 R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "fields": {"Route": [{"Pos": [1,0,0]}]}}]}]})",
                 "Route': element 0: Waypoint has no field 'Pos'"},
        BadScene{"MissingPrefab", R"({"objects": [{"prefab": "prefabs/none.json"}]})", "no content file 'prefabs/none.json'"},
        BadScene{"PrefabOutsideContent", R"({"objects": [{"prefab": "../../etc/passwd"}]})",
                 "must be relative and stay inside the content folders"},
        BadScene{"EventToUnknownOperation",
                 R"({"objects": [{"name": "A", "components": [{"type": "Patrol", "fields": {"OnArrive": [{"target": "A", "component": "Patrol", "method": "Fly"}]}}]}]})",
                 "Patrol has no operation 'Fly'"},
        BadScene{"UnknownObjectKey", R"({"objects": [{"name": "A", "actve": false}]})", "unknown key 'actve'"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(SceneDataTest, UnknownSceneIsRefusedAndTheCurrentSceneStays) {
    ASSERT_TRUE(Load(R"({"name": "good", "objects": [{"name": "Keep"}]})"));
    // The list has one entry, so index 7 is outside it, and "nowhere" matches no name in it.
    SceneManager::SetBuildList({"scenes/demo.json"});
    EXPECT_FALSE(SceneManager::LoadSceneNow("nowhere"));
    EXPECT_TRUE(log.HasDiagnosticContaining("no scene named 'nowhere'"));
    EXPECT_FALSE(SceneManager::LoadSceneNow(7));
    EXPECT_TRUE(log.HasDiagnosticContaining("no scene with build index 7"));
    SceneManager::LoadScene("nowhere");  // requested in a frame: refused at its end
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "good");
}

TEST_F(SceneDataTest, RequestedLoadHappensAtTheEndOfTheFrame) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything loads it.
    std::ofstream(testContent() / "scenes" / "second.json") << R"({"name": "second", "objects": [{"name": "New"}]})";
    SceneManager::SetBuildList({"scenes/first.json", "scenes/second.json"});
    ASSERT_TRUE(Load(R"({"name": "first", "objects": [{"name": "Keep"}]})"));
    Ref<GameObject> keep(scene->FindByPath("Keep"));
    // Index 1 is scenes/second.json. The call leaves the current scene alone, so Keep is still
    // alive until Step finishes the frame.
    SceneManager::LoadScene(1);
    EXPECT_TRUE(keep);
    Step();
    EXPECT_FALSE(keep);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "second");
    EXPECT_EQ(SceneManager::GetActiveScene()->buildIndex(), 1);
    EXPECT_NE(SceneManager::GetActiveScene()->FindByPath("New"), nullptr);
}

// Class-wide values of game code live for the whole process.
struct ClassWide {
    static inline int counter = 0;
};

TEST_F(SceneDataTest, ClassWideValuesSurviveSceneLoads) {
    ClassWide::counter = 5;
    ASSERT_TRUE(Load(R"({"name": "a"})"));
    ASSERT_TRUE(Load(R"({"name": "b"})"));
    EXPECT_EQ(ClassWide::counter, 5);
}

TEST_F(SceneDataTest, PrefabInstancesCloneWithInternalReferences) {
    // Paths inside a template start with its root's own name. The references still hold after
    // cloning, although the copy is called "Squad(Clone)", because they are remapped to the
    // clone's own objects.
    auto prefab = Prefab::FromJson(R"({"root": {"name": "Squad", "components": [
        {"type": "Patrol", "fields": {"Target": "Squad/Lead", "Partner": "Squad/Lead", "Count": 2}}],
      "children": [{"name": "Lead", "components": [{"type": "Patrol", "fields": {"Target": "Squad"}}]}]}})",
                                   "prefabs/squad.json");
    ASSERT_NE(prefab, nullptr);
    GameObject* outside = Make("Outside");
    // A live object that refers outside itself keeps that reference in its clones.
    prefab->root()->GetComponent<Patrol>()->Anchor = outside->transform();

    // Pairs the content path with the template built above, so Instantiate copies the one whose
    // Anchor was set.
    PrefabRef ref{"prefabs/squad.json", prefab};
    GameObject* a = Instantiate(ref, Vector3(1, 0, 0), Quaternion::identity());
    GameObject* b = Instantiate(ref, Vector3(2, 0, 0), Quaternion::identity());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), "Squad(Clone)");
    auto* pa = a->GetComponent<Patrol>();
    auto* pb = b->GetComponent<Patrol>();
    GameObject* leadA = a->transform()->Find("Lead")->gameObject();
    EXPECT_EQ(pa->Target.get(), leadA);
    EXPECT_EQ(pa->Partner.get(), leadA->GetComponent<Patrol>());
    EXPECT_EQ(leadA->GetComponent<Patrol>()->Target.get(), a);
    EXPECT_NE(pb->Target.get(), leadA);
    EXPECT_EQ(pa->Anchor.get(), outside->transform());
    EXPECT_EQ(pa->Count, 2);
    EXPECT_TRUE(b->transform()->position() == Vector3(2, 0, 0));
    // The template itself never wakes or steps.
    EXPECT_FALSE(prefab->root()->GetComponent<Patrol>()->life().awoken);
    EXPECT_TRUE(pa->life().awoken);

    // Cloning a live object: references into the clone are remapped the same way.
    GameObject* c = Instantiate(a);
    EXPECT_EQ(c->GetComponent<Patrol>()->Target.get(), c->transform()->Find("Lead")->gameObject());
}

TEST_F(SceneDataTest, ScenePrefabInstanceWithOverrides) {
    // The file must exist before the Load below, which reads it by its path relative to the
    // content root. Calling testContent() also makes sure that root has been added.
    std::ofstream(testContent() / "prefabs" / "guard_post.json") << R"({"root": {"name": "Post",
        "components": [{"type": "Patrol", "fields": {"Count": 1, "Speed": 4, "Target": "Post/Lamp"}}],
        "children": [{"name": "Lamp"}]}})";
    // An override without a path applies to the instance's root, and "Lamp" is relative to that
    // root. Partner names Other2, a scene object listed after the instance.
    ASSERT_TRUE(Load(R"({"objects": [
      {"name": "Other"},
      {"prefab": "prefabs/guard_post.json", "name": "Gate", "transform": {"position": [5, 0, 0]},
       "overrides": [{"components": [{"type": "Patrol", "fields": {"Count": 9, "Partner": "Other2"}}]},
                     {"path": "Lamp", "tag": "Objective"}]},
      {"name": "Other2", "components": [{"type": "Patrol"}]}
    ]})"))
        << SceneManager::lastError();
    GameObject* gate = scene->FindByPath("Gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(scene->FindByPath("Gate/Lamp")->tag(), "Objective");
    auto* p = gate->GetComponent<Patrol>();
    EXPECT_EQ(p->Count, 9);                                   // overridden
    EXPECT_FLOAT_EQ(p->Speed, 4.f);                           // from the prefab
    // The prefab says "Post/Lamp", but the root is called Gate in this scene, so the handle must
    // follow the instance and not the name.
    EXPECT_EQ(p->Target.get(), scene->FindByPath("Gate/Lamp"));  // inside the instance
    EXPECT_EQ(p->Partner.get(), scene->FindByPath("Other2")->GetComponent<Patrol>());
    EXPECT_TRUE(gate->transform()->position() == Vector3(5, 0, 0));
}

}  // namespace
