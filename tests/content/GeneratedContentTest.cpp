// The generated characters, clips and state machines as the engine loads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/Avatar.h"
#include "engine/animation/HumanBodyBones.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFormat.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Assets.h"
#include "engine/scene/Content.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/Transform.h"

using namespace engine;
using nlohmann::json;

namespace {

// A missing file fails the running test and yields a null value. Text that does not parse yields a
// discarded value, because exceptions are switched off in the parse call. Neither is an object, so
// one is_object() check covers both.
json ReadJson(const std::string& contentPath) {
    std::string error;
    auto text = Content::ReadText(contentPath, &error);
    EXPECT_TRUE(text.has_value()) << error;
    return text ? json::parse(*text, nullptr, false) : json();
}

// Reads the manifest again on each call and returns an empty list when it cannot be read. Tests
// that loop over the result therefore also check a count or emptiness, or they would pass without
// looking at a file.
std::vector<std::string> Manifest() {
    json m = ReadJson("characters/manifest.json");
    std::vector<std::string> files;
    if (m.is_object())
        for (auto& f : m["files"]) files.push_back(f.get<std::string>());
    return files;
}

// Picks manifest entries by prefix and suffix, and drops those containing excluded when exclude is
// set. With anim/, .json and .controller. it keeps anim/brawler/walk.json and drops
// anim/brawler/player.controller.json.
std::vector<std::string> WithSuffix(const std::string& folder, const std::string& suffix, bool exclude = false,
                                    const std::string& excluded = "") {
    std::vector<std::string> out;
    for (const auto& f : Manifest()) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // size check has to come before compare, because the unsigned subtraction would wrap for a
        // path shorter than the suffix.
        bool match = f.rfind(folder, 0) == 0 && f.size() > suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0;
        if (exclude && match && f.find(excluded) != std::string::npos) match = false;
        if (match) out.push_back(f);
    }
    return out;
}

// Decides by exclusion: characters/brawler0.json passes, characters/brawler0.mesh.json does not. A
// new kind of file under characters/ needs its own exclusion here, or the prefab test will try to
// load it as a prefab.
bool IsPrefab(const std::string& f) {
    return f.rfind("characters/", 0) == 0 && f.find(".mesh.") == std::string::npos &&
           f.find(".avatar.") == std::string::npos && f.find(".material.") == std::string::npos &&
           f.find("manifest") == std::string::npos;
}

// Walks depth first and includes go itself. When two objects share a name the one visited last
// replaces the earlier one, so lookups by name rely on unique names.
void Collect(GameObject* go, std::map<std::string, GameObject*>& byName) {
    byName[go->name()] = go;
    for (int i = 0; i < go->transform()->childCount(); ++i) Collect(go->transform()->GetChild(i)->gameObject(), byName);
}

}  // namespace

TEST(GeneratedCharacters, EveryPrefabLoadsWithASoundSkinnedBody) {
    int prefabs = 0;
    for (const auto& file : Manifest()) {
        if (!IsPrefab(file)) continue;
        SCOPED_TRACE(file);
        ++prefabs;
        std::string error;
        auto prefab = Assets::Load<Prefab>(file, error);
        ASSERT_TRUE(prefab) << error;
        std::map<std::string, GameObject*> byName;
        Collect(prefab->root(), byName);
        // Checked with count before the lookup, because operator[] would insert a null pointer for
        // a missing name and the next line would dereference it.
        ASSERT_TRUE(byName.count("Body"));
        auto* smr = byName["Body"]->GetComponent<SkinnedMeshRenderer>();
        ASSERT_NE(smr, nullptr);
        Mesh* mesh = smr->sharedMesh();
        ASSERT_NE(mesh, nullptr);
        std::string why;
        EXPECT_TRUE(mesh->Validate(why)) << why;
        EXPECT_TRUE(mesh->isSkinned());
        // bones and bindposes are parallel arrays, entry b of one belonging to entry b of the
        // other. The loop below indexes both with the same b, so a mismatch has to stop the test
        // here.
        ASSERT_EQ(smr->bones.size(), mesh->bindposes.size());
        for (const auto& b : smr->bones) EXPECT_TRUE(b) << "a bone reference did not resolve";
        for (const auto& w : mesh->boneWeights) {
            // The weights blend the bone transforms, so a sum other than 1 would shrink or swell
            // the skinned surface around that vertex.
            float sum = w.weight[0] + w.weight[1] + w.weight[2] + w.weight[3];
            ASSERT_NEAR(sum, 1.0f, 1e-3f);
            // Indices are checked for all four slots, including those with zero weight, so a
            // skinning loop that reads each slot stays within the bone array.
            for (int k = 0; k < 4; ++k) ASSERT_LT(w.boneIndex[k], mesh->bindposes.size());
        }
        // Bind poses undo the bones' own placement: each bone maps its origin to zero.
        for (size_t b = 0; b < smr->bones.size(); ++b) {
            // Subtracting the root's position gives the bone's place relative to the root, which
            // is enough while the root is neither rotated nor scaled. A bone 1.2 above the root
            // gives (0, 1.2, 0), and its bind pose must send that point to zero. This tests
            // placement only: a bind pose with a wrong rotation about the bone's origin would
            // still give zero.
            Vector3 p = smr->bones[b]->position() - prefab->root()->transform()->position();
            Vector3 mapped = mesh->bindposes[b].MultiplyPoint(p);
            EXPECT_LT(mapped.magnitude(), 1e-3f) << smr->bones[b]->gameObject()->name();
        }
    }
    // A floor on the count, so that an empty or shortened manifest cannot pass by giving the loop
    // nothing to do.
    EXPECT_GE(prefabs, 11);
}

TEST(GeneratedCharacters, BodiesAndClipsAreBuiltBinaryWithLevelsOfDetail) {
    std::vector<std::string> meshes = WithSuffix("characters/", ".mesh.json");
    ASSERT_FALSE(meshes.empty());
    for (const std::string& path : meshes) {
        auto bytes = Content::ReadText(path);
        ASSERT_TRUE(bytes) << path;
        // These paths end in .json although the content is binary, so the bytes themselves are
        // examined and not the extension.
        EXPECT_TRUE(MeshFormat::IsBinary(*bytes)) << path;
        std::string error;
        auto mesh = Assets::Load<Mesh>(path, error);
        ASSERT_TRUE(mesh) << path << ": " << error;
        // A near level that keeps under half the triangles and still casts, a far one that does not.
        ASSERT_EQ(mesh->lods.size(), 2u) << path;
        // Level 0 is the full mesh and lods holds only the reduced levels, so level 1 here belongs
        // to lods[0] and level 2 to lods[1]. The halves are integer divisions: from 8001 triangles
        // the first limit is 4000, so level 1 may have at most 3999 and level 2 then at most 1998.
        EXPECT_LT(mesh->triangleCount(1, 0), mesh->triangleCount() / 2) << path;
        EXPECT_LT(mesh->triangleCount(2, 0), mesh->triangleCount(1, 0) / 2) << path;
        EXPECT_TRUE(mesh->lods[0].castShadows) << path;
        EXPECT_FALSE(mesh->lods[1].castShadows) << path;
    }
    // State machines lie in the same folders and share the .json ending, so they are filtered out
    // by name before the clip check.
    std::vector<std::string> clips = WithSuffix("anim/", ".json", true, ".controller.");
    ASSERT_FALSE(clips.empty());
    for (const std::string& path : clips) {
        auto bytes = Content::ReadText(path);
        ASSERT_TRUE(bytes) << path;
        EXPECT_TRUE(AnimationClip::IsBinary(*bytes)) << path;
    }
}

TEST(GeneratedCharacters, HeightsMatchTheirRoles) {
    struct Row {
        const char* file;
        float minHeight, maxHeight;  // m
    };
    const Row rows[] = {{"characters/brawler0.mesh.json", 2.25f, 2.55f}, {"characters/brawler1.mesh.json", 2.25f, 2.55f},
                        {"characters/brawler2.mesh.json", 2.25f, 2.55f}, {"characters/gunman.mesh.json", 1.7f, 1.9f},
                        {"characters/police.mesh.json", 1.7f, 1.95f},    {"characters/citizen0.mesh.json", 1.7f, 1.9f},
                        {"characters/gunman1.mesh.json", 1.7f, 1.95f},   {"characters/gunman2.mesh.json", 1.7f, 1.95f},
                        {"characters/police1.mesh.json", 1.7f, 1.95f},   {"characters/citizen3.mesh.json", 1.7f, 1.95f},
                        {"characters/citizen4.mesh.json", 1.7f, 1.9f},
                        {"characters/giant.mesh.json", 4.6f, 5.3f}};
    // Widths are kept by file name because the comparisons between characters can run only after
    // all rows are loaded.
    std::map<std::string, float> widths;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        std::string error;
        auto mesh = Assets::Load<Mesh>(r.file, error);
        ASSERT_TRUE(mesh) << error;
        Bounds b = mesh->bounds();
        // With the lowest point held near zero, the highest y can stand for the height. A mesh
        // shifted upward would otherwise pass as a taller one.
        EXPECT_NEAR(b.min().y, 0.0f, 0.06f) << "soles on the ground";
        EXPECT_GE(b.max().y, r.minHeight);
        EXPECT_LE(b.max().y, r.maxHeight);
        widths[r.file] = b.size().x;
        EXPECT_GT(mesh->triangleCount(), 2000u);
        EXPECT_LE(mesh->triangleCount(), 12000u);
    }
    // Brawlers are broader than ordinary people, and no two brawlers share a silhouette.
    EXPECT_GT(widths["characters/brawler0.mesh.json"], widths["characters/gunman.mesh.json"] * 1.25f);
    EXPECT_NE(widths["characters/brawler0.mesh.json"], widths["characters/brawler1.mesh.json"]);
}

// Read off the shipped mesh the way a player sees it: the head is what moves with the head
// bone, the fist what moves with the hand; the neck a slice halfway from the neck joint to the chin.
TEST(GeneratedCharacters, BrawlersCarryABigHeadOnAThickNeckAndBigFists) {
    struct Row {
        const char* name;
        // These are ratios, not metres, so the same bounds serve the brawlers and the far taller
        // giant.
        float minHead, maxHead;  // head height / body height
        float minNeck;           // neck width / head width
        float minFist;           // fist size / head height
    };
    // The gunman has a lower head range and much looser neck and fist floors, since ordinary
    // proportions are enough for him.
    const Row rows[] = {{"brawler0", 0.13f, 0.18f, 0.85f, 0.68f},
                        {"brawler1", 0.13f, 0.18f, 0.85f, 0.68f},
                        {"brawler2", 0.13f, 0.18f, 0.85f, 0.68f},
                        {"giant", 0.13f, 0.18f, 0.85f, 0.68f},
                        {"gunman", 0.11f, 0.15f, 0.4f, 0.4f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::string error;
        auto mesh = Assets::Load<Mesh>(std::string("characters/") + r.name + ".mesh.json", error);
        ASSERT_TRUE(mesh) << error;
        // Weights and vertices are parallel arrays, and the measuring loop reads both with one
        // index.
        ASSERT_EQ(mesh->boneWeights.size(), mesh->vertices.size());
        // The mesh knows its bones only as indices, so the names come from the bones list in the
        // prefab's own JSON, in the same order. This depends on the prefab's layout: the skinned
        // renderer must be the first component of the root's first child.
        json bones = ReadJson(std::string("characters/") + r.name + ".json")["root"]["children"][0]["components"][0]
                         ["fields"]["bones"];
        int head = -1, hand = -1, neck = -1;
        for (size_t i = 0; i < bones.size(); ++i) {
            const std::string path = bones[i].get<std::string>();
            // The leading slash in the tail makes it match a whole path element, so /Head accepts
            // a path ending in Neck/Head but not one ending in ForeHead.
            auto endsWith = [&](const std::string& tail) {
                return path.size() >= tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0;
            };
            if (endsWith("/Head")) head = static_cast<int>(i);
            if (endsWith("/LeftHand")) hand = static_cast<int>(i);
            if (endsWith("/Neck")) neck = static_cast<int>(i);
        }
        // An index left at -1 would match no vertex, and the extents below would keep their huge
        // starting values.
        ASSERT_TRUE(head >= 0 && hand >= 0 && neck >= 0);
        Bounds body = mesh->bounds();
        // Minimums start far above and maximums far below any real coordinate, so the first vertex
        // that qualifies replaces both.
        float chin = 1e9f, crown = -1e9f, hx0 = 1e9f, hx1 = -1e9f, neckY = 1e9f;
        Vector3 f0(1e9f, 1e9f, 1e9f), f1(-1e9f, -1e9f, -1e9f);
        for (size_t v = 0; v < mesh->vertices.size(); ++v) {
            const BoneWeight& w = mesh->boneWeights[v];
            int owner = w.boneIndex[0];
            for (int k = 1; k < 4; ++k)
                if (w.weight[k] > w.weight[0]) owner = w.boneIndex[k];
            const Vector3& p = mesh->vertices[v];
            // The commas keep all four updates under the one if. Splitting them into separate
            // statements needs braces, or the later ones would run for vertices of other bones as
            // well.
            if (owner == head) chin = std::min(chin, p.y), crown = std::max(crown, p.y), hx0 = std::min(hx0, p.x),
                               hx1 = std::max(hx1, p.x);
            if (owner == hand) f0 = Vector3::Min(f0, p), f1 = Vector3::Max(f1, p);
            if (owner == neck) neckY = std::min(neckY, p.y);
        }
        const float headH = crown - chin, headW = hx1 - hx0;
        // The slice is centred between the lowest vertex of the neck and the chin, and its
        // thickness follows body height. With neckY 2.00, chin 2.10 and a body of 2.4, y is 2.05
        // and band 0.036, so vertices from 2.014 to 2.086 count.
        const float y = 0.5f * (neckY + chin), band = 0.015f * body.size().y;
        float nx0 = 1e9f, nx1 = -1e9f;
        // Takes any vertex in the slice, whichever bone moves it. The limit on x keeps out
        // shoulders that rise to this height, and it also caps the measured neck at the width of
        // the head. If the slice is empty, nx1 - nx0 stays hugely negative and the neck check
        // fails.
        for (const Vector3& p : mesh->vertices)
            if (std::fabs(p.y - y) < band && std::fabs(p.x) < 0.5f * headW) nx0 = std::min(nx0, p.x), nx1 = std::max(nx1, p.x);
        Vector3 fist = f1 - f0;
        // The largest side of the box is used, so the result does not depend on which axis the
        // hand points along.
        const float fistSize = std::max({fist.x, fist.y, fist.z});
        // For a body of 2.4 and a head of 0.36 the ratio is 0.15, inside the brawlers' 0.13 to
        // 0.18. The same head then asks for a fist of at least 0.36 * 0.68, about 0.245.
        EXPECT_GE(headH / body.size().y, r.minHead);
        EXPECT_LE(headH / body.size().y, r.maxHead);
        EXPECT_GE((nx1 - nx0) / headW, r.minNeck);
        EXPECT_GE(fistSize / headH, r.minFist);
    }
}

// A street of one role must not look cloned: every variant of a role differs from the others
// in its clothes (the mean colour over the body) or its build (the width of its bounds).
TEST(GeneratedCharacters, EveryRoleComesInVariantsThatDoNotLookCloned) {
    const std::vector<std::vector<std::string>> roles = {{"gunman", "gunman1", "gunman2"},
                                                         {"police", "police1"},
                                                         {"citizen0", "citizen1", "citizen2", "citizen3", "citizen4"}};
    for (const auto& role : roles) {
        std::vector<Color> means;
        std::vector<float> widths;
        for (const std::string& name : role) {
            std::string error;
            auto mesh = Assets::Load<Mesh>("characters/" + name + ".mesh.json", error);
            ASSERT_TRUE(mesh) << name << ": " << error;
            // The sum below is divided by the number of colours, so there must be exactly one per
            // vertex and, with that, at least one for a mesh that has vertices.
            ASSERT_EQ(mesh->colors.size(), mesh->vertices.size()) << name;
            Color m(0, 0, 0, 0);
            // Each vertex counts the same whatever area it covers, so finely meshed parts pull the
            // mean towards their colour. Alpha is left out.
            for (const Color& c : mesh->colors) m = Color(m.r + c.r, m.g + c.g, m.b + c.b, 0);
            const float n = static_cast<float>(mesh->colors.size());
            means.push_back(Color(m.r / n, m.g / n, m.b / n));
            widths.push_back(mesh->bounds().size().x);
        }
        // b starts after a, so each pair is compared once and no variant with itself: five
        // citizens make ten pairs.
        for (size_t a = 0; a < role.size(); ++a)
            for (size_t b = a + 1; b < role.size(); ++b) {
                // Adds up the differences of the three channels. Differences of 0.03, 0.02 and
                // 0.02 give 0.07 and pass on colour alone, while three of 0.02 only reach the
                // limit and then the widths must differ by more than 0.05.
                const float colour = std::fabs(means[a].r - means[b].r) + std::fabs(means[a].g - means[b].g) +
                                     std::fabs(means[a].b - means[b].b);
                EXPECT_TRUE(colour > 0.06f || std::fabs(widths[a] - widths[b]) > 0.05f)
                    << role[a] << " and " << role[b] << " look alike";
            }
    }
}

TEST(GeneratedCharacters, AvatarsNameEveryRequiredBone) {
    for (const char* file : {"characters/brawler.avatar.json", "characters/human.avatar.json", "characters/giant.avatar.json"}) {
        SCOPED_TRACE(file);
        std::string error;
        auto avatar = Assets::Load<Avatar>(file, error);
        ASSERT_TRUE(avatar) << error;
        // The enum is walked by casting integers, which needs its values to run from 0 to
        // kHumanBoneCount - 1 without gaps.
        for (int b = 0; b < kHumanBoneCount; ++b)
            EXPECT_TRUE(avatar->Has(static_cast<HumanBodyBones>(b))) << HumanBoneName(static_cast<HumanBodyBones>(b));
    }
    // The paths lead to real bones of a prefab.
    std::string error;
    auto prefab = Assets::Load<Prefab>("characters/brawler0.json", error);
    auto avatar = Assets::Load<Avatar>("characters/brawler.avatar.json", error);
    ASSERT_TRUE(prefab && avatar) << error;
    for (int b = 0; b < kHumanBoneCount; ++b) {
        const std::string& path = avatar->PathOf(static_cast<HumanBodyBones>(b));
        // Find starts at the prefab's root transform, so avatar paths must be relative to the root
        // and not begin with its name.
        EXPECT_NE(prefab->root()->transform()->Find(path), nullptr) << path;
    }
}

TEST(GeneratedCharacters, RagdollBodiesAreKinematicJointedAndWeighed) {
    std::string error;
    auto prefab = Assets::Load<Prefab>("characters/brawler0.json", error);
    ASSERT_TRUE(prefab) << error;
    std::map<std::string, GameObject*> byName;
    Collect(prefab->root(), byName);
    const char* bodies[] = {"Hips", "Spine", "Head", "LeftUpperArm", "LeftLowerArm", "RightUpperArm", "RightLowerArm",
                            "LeftUpperLeg", "LeftLowerLeg", "RightUpperLeg", "RightLowerLeg"};
    float total = 0.0f;
    for (const char* n : bodies) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(byName.count(n));
        auto* rb = byName[n]->GetComponent<Rigidbody>();
        ASSERT_NE(rb, nullptr);
        // On the living character the bodies must be kinematic so that physics does not pull the
        // bones away from the animation. The separate ragdoll templates are tested for the
        // opposite.
        EXPECT_TRUE(rb->isKinematic);
        EXPECT_GT(rb->mass, 1.0f);
        total += rb->mass;
        auto* joint = byName[n]->GetComponent<CharacterJoint>();
        // The hips are the top of the joint tree and have nothing to hang from. The continue skips
        // the joint checks, which would otherwise fail on the null joint.
        if (std::string(n) == "Hips") {
            EXPECT_EQ(joint, nullptr);
            continue;
        }
        ASSERT_NE(joint, nullptr);
        ASSERT_TRUE(joint->connectedBody);
        // Joined to the nearest body above it in the hierarchy.
        Transform* up = byName[n]->transform()->parent();
        while (up && !up->gameObject()->GetComponent<Rigidbody>()) up = up->parent();
        // Bones without a body are stepped over on the way up. A null here means the climb left
        // the hierarchy without finding a body, so this part would have nothing to be joined to.
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(joint->connectedBody.get(), up->gameObject()->GetComponent<Rigidbody>());
        // The twist range has to include zero, the pose in which the joint is built. A range such
        // as 10 to 40 would start out violated and push the limb as soon as physics took over.
        EXPECT_LE(joint->lowTwistLimit.limit, 0.0f);
        EXPECT_GE(joint->highTwistLimit.limit, 0.0f);
    }
    // Across these eleven bodies the total asks for an average above roughly 13.6, so the floor of
    // 1 on each body is not enough by itself.
    EXPECT_GT(total, 150.0f) << "a 2.4 m brawler weighs well over a person";
    EXPECT_LT(total, 400.0f);
}

TEST(GeneratedClips, EventsAppearExactlyOnceWhereTheyBelong) {
    struct Row {
        const char* file;
        // The complete list for the clip, not a minimum; the empty list for walk means that the
        // clip may carry no event.
        std::vector<std::string> events;
    };
    const Row rows[] = {
        {"anim/brawler/roll.json", {"roll", "rollout"}},
        {"anim/brawler/punch_up.json", {"uppunch"}},
        {"anim/brawler/punch_right.json", {"Rpunch"}},
        {"anim/brawler/punch_left.json", {"Lpunch"}},
        {"anim/brawler/reload.json", {"reload"}},
        {"anim/brawler/pull_bolt.json", {"bulletcasing"}},
        {"anim/brawler/fire.json", {"WeaponRecoil"}},
        {"anim/brawler/get_up_from_back.json", {"move"}},
        {"anim/brawler/get_up_from_belly.json", {"move"}},
        {"anim/brawler/walk.json", {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        std::string error;
        auto clip = Assets::Load<AnimationClip>(r.file, error);
        ASSERT_TRUE(clip) << error;
        // A multiset keeps repeats, so an event placed twice shows up as a count of 2 where a set
        // would hide it.
        std::multiset<std::string> seen;
        for (const auto& e : clip->events) seen.insert(e.functionName);
        // Together with the count of one per name below, equal sizes rule out extra events: for
        // roll.json exactly two may exist, one roll and one rollout.
        EXPECT_EQ(seen.size(), r.events.size());
        for (const auto& name : r.events) EXPECT_EQ(seen.count(name), 1u) << name;
        if (std::string(r.file).find("get_up") != std::string::npos) {
            ASSERT_EQ(clip->events.size(), 1u);
            // In a clip of 2 s the event has to come later than 1.9 s.
            EXPECT_GT(clip->events[0].time, clip->length * 0.95f) << "move gives control back at the end";
        }
    }
    // roll comes before rollout.
    std::string error;
    auto roll = Assets::Load<AnimationClip>("anim/brawler/roll.json", error);
    ASSERT_TRUE(roll);
    // Looks at the order of the event list and does not compare the times.
    EXPECT_EQ(roll->events.front().functionName, "roll");
}

TEST(GeneratedClips, RoleClipsCarryTheirNames) {
    struct Row {
        const char* folder;
        std::vector<std::string> names;
    };
    const Row rows[] = {{"anim/human/", {"Run", "Walk", "Idle", "Attack", "Run Backwards", "Reloading"}},
                        {"anim/giant/", {"Walk", "Action", "Hurts"}},
                        {"anim/brawler/", {"Idle", "Walk", "Run", "Get Up From Back", "Get Up From Belly", "Sit Car", "Sit Motorcycle"}}};
    for (const auto& r : rows) {
        std::set<std::string> names;
        // Loads each clip in the folder and gathers the names stored inside the clips, since those
        // can differ from the file names. Controllers are left out because they would not load as
        // clips.
        for (const auto& f : WithSuffix(r.folder, ".json", true, "controller")) {
            std::string error;
            auto clip = Assets::Load<AnimationClip>(f, error);
            ASSERT_TRUE(clip) << f << ": " << error;
            names.insert(clip->name);
        }
        // Only the listed names are required, and a folder may hold further clips without failing.
        for (const auto& n : r.names) EXPECT_TRUE(names.count(n)) << r.folder << " lacks \"" << n << "\"";
    }
}

TEST(GeneratedController, DefinesEveryPlayerParameterAndState) {
    std::string error;
    auto ctrl = Assets::Load<AnimatorController>("anim/brawler/player.controller.json", error);
    ASSERT_TRUE(ctrl) << error;
    using T = AnimatorController::ParameterType;
    const std::pair<const char*, T> params[] = {
        {"vertical", T::Float}, {"horizontal", T::Float}, {"velocity", T::Float}, {"bodyrotation", T::Float},
        {"crouched", T::Bool},  {"isgrounded", T::Bool},  {"jumping", T::Bool},   {"running", T::Bool},
        {"armed", T::Bool},     {"driving", T::Bool},     {"die", T::Trigger},    {"roll", T::Trigger},
        {"punch", T::Trigger},  {"reload", T::Trigger},   {"pullbolt", T::Trigger}};
    for (const auto& [name, type] : params) {
        // FindParameter gives an index, negative when the name is absent. The test must stop
        // there, because the index is used on parameters in the next line.
        int p = ctrl->FindParameter(name);
        ASSERT_GE(p, 0) << name;
        EXPECT_EQ(ctrl->parameters[p].type, type) << name;
    }
    EXPECT_TRUE(ctrl->parameters[ctrl->FindParameter("isgrounded")].defaultBool);
    // Layer 1 is indexed further down, so its existence is settled first.
    ASSERT_GE(ctrl->layers.size(), 2u);
    EXPECT_GE(ctrl->FindState(0, "Get Up From Back"), 0);
    EXPECT_GE(ctrl->FindState(0, "Get Up From Belly"), 0);
    EXPECT_FLOAT_EQ(ctrl->layers[1].defaultWeight, 0.0f) << "the armed layer starts off";
    EXPECT_FALSE(ctrl->layers[1].maskInclude.empty()) << "layer 1 is the upper body only";
    // Every trigger leads somewhere.
    for (const char* trigger : {"die", "roll", "punch", "reload", "pullbolt"}) {
        int p = ctrl->FindParameter(trigger);
        // Gathers over all layers, and one condition anywhere is enough. A trigger that no
        // transition reads could be set by the game without the character reacting.
        bool used = false;
        for (const auto& layer : ctrl->layers) {
            // Conditions refer to parameters by index, hence the comparison with p and not with
            // the name. The lambda serves both kinds of transition, those from any state and those
            // owned by a single state, since a trigger may sit in either.
            auto scan = [&](const std::vector<AnimatorController::Transition>& ts) {
                for (const auto& t : ts)
                    for (const auto& c : t.conditions) used |= c.parameter == p;
            };
            scan(layer.anyStateTransitions);
            for (const auto& st : layer.states) scan(st.transitions);
        }
        EXPECT_TRUE(used) << trigger;
    }
}
