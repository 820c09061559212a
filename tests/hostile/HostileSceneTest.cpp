// Scene and prefab files written to break the loader: wrong types, prefab cycles, nesting deep
// enough to overflow a recursive reader, huge values. Each is refused whole with one short line
// naming the file and the key; in the game itself that is exit status 3, never a signal.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "engine/scene/Prefab.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Reflect.h"
#include "hostile/HostileTestSupport.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Stands in for the game's demo component of the same name (this binary links no game code),
// so one table of files serves the loader here and the game executable alike.
class DemoMover : public Component {
public:
    float OrbitSpeed = 90;              // deg/s
    Vector3 Centre{0, 0, 0};            // m
    Ref<GameObject> Follow;
    PrefabRef Spawn;                    // a template to make copies of
};

}  // namespace

BRAWLER_COMPONENT(DemoMover, Component) {
    r.Field("OrbitSpeed", &DemoMover::OrbitSpeed);
    r.Field("Centre", &DemoMover::Centre);
    r.Field("Follow", &DemoMover::Follow);
    r.Field("Spawn", &DemoMover::Spawn);
}

namespace {

std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string s;
    s.reserve(static_cast<size_t>(depth) * (open.size() + close.size()) + inner.size());
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// depth objects, each the only child of the one before.
std::string deepChildren(int depth) {
    return R"({"objects": [)" + nested(depth, R"({"name": "n", "children": [)", R"({"name": "leaf"})", "]}") + "]}";
}

std::string bigArray(size_t n) {
    std::string s = "[";
    for (size_t i = 0; i < n; ++i) s += i ? ",123456" : "123456";
    return s + "]";
}

struct HostileScene {
    const char* name;
    std::string json;
    std::map<std::string, std::string> prefabs;  // content path -> text, written before the load
    std::string key;      // the one line names this (object, key or chain)
    bool inGame = true;   // also run through the game executable (needs no prefab of its own)
};

// Test names and failures show the row's name, not its bytes.
void PrintTo(const HostileScene& c, std::ostream* os) { *os << c.name; }

const char* kBox = R"({"root": {"name": "Box", "components": [{"type": "DemoMover"}], "children": [{"name": "Lid"}]}})";

std::vector<HostileScene> Cases() {
    std::map<std::string, std::string> box = {{"prefabs/hostile_box.json", kBox}};
    auto instance = [](const std::string& overrides) {
        return R"({"objects": [{"name": "Crate", "prefab": "prefabs/hostile_box.json", "overrides": [)" + overrides + "]}]}";
    };
    return {
        {"TopLevelNameIsANumber", R"({"name": 5, "objects": []})", {}, "field 'name': must be a string"},
        {"NumberInComponents", R"({"objects": [{"name": "A", "components": [5]}]})", {}, "object 'A', field 'components'"},
        {"TypeIsANumber", R"({"objects": [{"name": "A", "components": [{"type": 5}]}]})", {},
         "object 'A', field 'components', key 'type'"},
        {"ObjectNameIsAList", R"({"objects": [{"name": "A", "children": [{"name": [1]}]}]})", {}, "object 'A', field 'name'"},
        {"TagIsANumber", R"({"objects": [{"name": "A", "tag": 3}]})", {}, "object 'A', field 'tag'"},
        {"OverridePathIsANumber", instance(R"({"path": 5})"), box, "object 'Crate', field 'overrides', key 'path'", false},
        {"OverrideIndexIsAString", instance(R"({"components": [{"type": "DemoMover", "index": "first"}]})"), box,
         "object 'Crate', component 'DemoMover', field 'index'", false},
        {"OverrideIndexIsNegative", instance(R"({"components": [{"type": "DemoMover", "index": -1}]})"), box,
         "field 'index'", false},
        {"OverrideComponentIsANumber", instance(R"({"components": [7]})"), box, "field 'overrides.components'", false},
        {"OverrideTypeIsANumber", instance(R"({"path": "Lid", "components": [{"type": 7}]})"), box,
         "object 'Crate/Lid', field 'overrides.components', key 'type'", false},
        {"OverrideEnabledIsAString", instance(R"({"components": [{"type": "DemoMover", "enabled": "no"}]})"), box,
         "component 'DemoMover', field 'enabled'", false},
        {"OverrideFieldsIsAList", instance(R"({"components": [{"type": "DemoMover", "fields": [1]}]})"), box,
         "component 'DemoMover', field 'fields'", false},
        {"PrefabContainsItself", R"({"objects": [{"name": "Loop", "prefab": "prefabs/hostile_self.json"}]})",
         {{"prefabs/hostile_self.json", R"({"root": {"name": "R", "children": [{"prefab": "prefabs/hostile_self.json"}]}})"}},
         "prefab cycle: prefabs/hostile_self.json -> prefabs/hostile_self.json", false},
        {"PrefabsContainEachOther", R"({"objects": [{"name": "Loop", "prefab": "prefabs/hostile_a.json"}]})",
         {{"prefabs/hostile_a.json", R"({"root": {"name": "A", "children": [{"prefab": "prefabs/hostile_b.json"}]}})"},
          {"prefabs/hostile_b.json", R"({"root": {"name": "B", "children": [{"prefab": "prefabs/hostile_a.json"}]}})"}},
         "prefab cycle: prefabs/hostile_a.json -> prefabs/hostile_b.json -> prefabs/hostile_a.json", false},
        {"PrefabFieldNamesItsOwnPrefab", R"({"objects": [{"name": "Gun", "prefab": "prefabs/hostile_gun.json"}]})",
         {{"prefabs/hostile_gun.json",
           R"({"root": {"name": "Gun", "components": [{"type": "DemoMover", "fields": {"Spawn": "prefabs/hostile_gun.json"}}]}})"}},
         "prefab cycle: prefabs/hostile_gun.json -> prefabs/hostile_gun.json", false},
        {"DeepArraysInAField",
         R"({"objects": [{"name": "A", "components": [{"type": "DemoMover", "fields": {"Centre": )" +
             nested(100000, "[", "1", "]") + "}}]}]}",
         {}, "nest deeper than 25000 levels"},
        {"ThirtyThousandNestedChildren", deepChildren(30000), {}, "nest deeper than 25000 levels"},
        {"ChildrenPastTheObjectLimit", deepChildren(12000), {}, "field 'children': objects nest deeper than 10000 levels"},
        {"HugeArrayWhereANumberGoes",
         R"({"objects": [{"name": "A", "components": [{"type": "DemoMover", "fields": {"OrbitSpeed": )" + bigArray(1500000) +
             "}}]}]}",
         {}, "component 'DemoMover', field 'OrbitSpeed': expected a number, got [123456, "},
        {"ControlBytesInAKey", R"({"objects": [{"name": "A", "\u001b[2Jboom": 1}]})", {},
         "object 'A': unknown key '\\x1b[2Jboom'"},
        // Kinds the suite refused before, kept in the same table.
        {"Malformed", R"({"objects": [ {"name": "A" ]})", {}, "malformed JSON"},
        {"NotAnObject", "[1, 2]", {}, "must hold a JSON object"},
        {"UnknownComponentType", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})", {},
         "object 'A', component 'Nope': unknown component type"},
        {"PrefabOutsideContent", R"({"objects": [{"name": "P", "prefab": "../../etc/passwd"}]})", {},
         "object 'P', field 'prefab'"},
        {"DanglingReference",
         R"({"objects": [{"name": "A", "components": [{"type": "DemoMover", "fields": {"Follow": "No/Where"}}]}]})", {},
         "field 'Follow': reference 'No/Where' does not resolve"},
    };
}

// The same load faults on the in-process loader, with the test's own component and prefabs.
class HostileSceneLoad : public test::SceneFixture, public ::testing::WithParamInterface<HostileScene> {
protected:
    static std::filesystem::path Content() {
        static std::filesystem::path root = [] {
            auto p = hostile::TempDir("content");
            engine::Content::AddRoot(p.string());
            return p;
        }();
        return root;
    }
};

TEST_P(HostileSceneLoad, IsRefusedWithOneShortLineAndTheSceneStays) {
    const HostileScene& c = GetParam();
    for (auto& [path, text] : c.prefabs) hostile::WriteFile(Content() / path, text);
    ASSERT_TRUE(Load(R"({"name": "good", "objects": [{"name": "Keep"}]})"));
    log.Clear();
    EXPECT_FALSE(Load(c.json, "levels/hostile.json"));
    auto diags = log.Diagnostics();
    ASSERT_EQ(diags.size(), 1u);
    const std::string& line = diags[0];
    EXPECT_EQ(line.rfind("levels/hostile.json: ", 0), 0u) << line.substr(0, 300);
    EXPECT_NE(line.find(c.key), std::string::npos) << line.substr(0, 300);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_LT(line.size(), 1200u) << line.substr(0, 300);
    ASSERT_NE(SceneManager::GetActiveScene(), nullptr);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "good");
    Step();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSceneLoad, ::testing::ValuesIn(Cases()),
                         [](const auto& row) { return std::string(row.param.name); });

// The game executable on the same files: status 3, one line on stderr, no signal.
class HostileSceneInGame : public ::testing::TestWithParam<HostileScene> {};

TEST_P(HostileSceneInGame, ExitsWithStatusThreeAndOneLine) {
    const HostileScene& c = GetParam();
    auto file = hostile::TempDir("scenes") / (std::string(c.name) + ".json");
    hostile::WriteFile(file, c.json);
    hostile::AppRun r = hostile::RunApp({"--frames", "2", "--scene", file.string()}, c.name);
    ASSERT_TRUE(r.exited) << "ended by signal " << r.signal;
    EXPECT_EQ(r.status, 3);
    ASSERT_EQ(r.errLines.size(), 1u) << r.err.substr(0, 600);
    EXPECT_NE(r.errLines[0].find(file.string()), std::string::npos) << r.errLines[0].substr(0, 300);
    EXPECT_NE(r.errLines[0].find(c.key), std::string::npos) << r.errLines[0].substr(0, 300);
    EXPECT_LT(r.err.size(), 1400u);
}

std::vector<HostileScene> GameCases() {
    std::vector<HostileScene> out;
    for (auto& c : Cases())
        if (c.inGame) out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSceneInGame, ::testing::ValuesIn(GameCases()),
                         [](const auto& row) { return std::string(row.param.name); });

using DeepHierarchy = test::SceneFixture;

// Ten thousand levels: the deepest the loader takes. It loads, wakes, runs a frame and unloads
// without recursion, and in time linear in the depth (it took tens of seconds when each object
// asked all its ancestors whether they were active).
TEST_F(DeepHierarchy, TheDeepestAllowedHierarchyLoadsRunsAndUnloads) {
    std::string json = R"({"objects": [)" +
                       nested(SceneLoader::kMaxObjectDepth - 1, R"({"name": "n", "children": [)",
                              R"({"name": "leaf", "transform": {"position": [0, 1, 0]}, "components": [{"type": "DemoMover"}]})", "]}") +
                       "]}";
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(Load(json, "deep.json")) << (log.Diagnostics().empty() ? "" : log.Diagnostics()[0].substr(0, 300));
    Step();
    GameObject* leaf = scene->ObjectsInOrder(false).back();
    EXPECT_EQ(leaf->name(), "leaf");
    EXPECT_TRUE(leaf->activeInHierarchy());
    EXPECT_TRUE(leaf->GetComponent<DemoMover>()->isActiveAndEnabled());
    EXPECT_FLOAT_EQ(leaf->transform()->position().y, 1.f);
    EXPECT_EQ(leaf->transform()->Path().size(), 2u * (SceneLoader::kMaxObjectDepth - 1) + 4);
    // Deactivating the top sleeps the whole chain, reactivating wakes it.
    scene->roots().front()->gameObject()->SetActive(false);
    EXPECT_FALSE(leaf->GetComponent<DemoMover>()->isActiveAndEnabled());
    scene->roots().front()->gameObject()->SetActive(true);
    EXPECT_TRUE(leaf->GetComponent<DemoMover>()->isActiveAndEnabled());
    SceneManager::UnloadAll();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(seconds, 15.0);  // generous for sanitizers; quadratic work took far longer
}

}  // namespace
