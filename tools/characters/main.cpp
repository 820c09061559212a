// Character generator: rigs, skinned bodies, ragdoll prefabs, avatars, clip sets and the
// player's state machine, written under <out>/characters and <out>/anim.
//   gen_characters --out <content dir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/characters/BodyMeasure.h"
#include "tools/characters/CharacterPrefab.h"
#include "tools/characters/ClipLibrary.h"
#include "tools/characters/HumanoidBody.h"
#include "tools/characters/PlayerController.h"
#include "tools/common/BuiltContent.h"
#include "tools/meshkit/ContentWriter.h"
#include "tools/meshkit/MeshSimplifier.h"
#include "tools/meshkit/SkinBinder.h"
#include "tools/meshkit/SurfaceNets.h"

using namespace characters;
using engine::Color;

namespace {

// One line of the cast list. `Cast()` fills it and `main` reads it twice: first to build bodies on
// several threads, then to write files in list order. `style.name` is the key for file names, so
// it must be unique across the cast.
struct Character {
    HumanoidStyle style;
    // Need not be unique: three entries use "Gunman" and two use "Police", because their files are
    // told apart by `style.name`.
    std::string root;   // prefab root object name
    int layer;          // 10 Player, 11 Enemy, 0 Default
    // Handed to the simplifier as its target. It has no effect on an entry that borrows its mesh,
    // since no body is built for it.
    size_t triangles;   // budget
    // Must be the `style.name` of an entry that builds its own body. Only such entries write a
    // mesh file, so naming a borrower would leave the prefab pointing at a mesh that does not
    // exist.
    std::string meshOf; // share another character's body ("" = its own)
    // Only quoted in the prefab. The file itself is written near the end of `main`, so the path
    // here and the path there must be changed together.
    std::string controller;  // content path of its state machine
};

// The order of the list counts: an entry's index is also its slot among the built bodies, it fixes
// the order of writing, and the celebrating player is copied from index 0. One `HumanoidStyle` is
// reused throughout, so it is reset with `s = {}` before each new look; without that, a beard or
// vest would carry over to the next character.
std::vector<Character> Cast() {
    std::vector<Character> c;
    HumanoidStyle s;
    // The three playable brawlers: a round heavyweight, a V-shaped titan, a broad bruiser.
    s = {};
    s.name = "brawler0", s.rig = "brawler", s.bulk = 1.35f, s.shoulders = 1.15f, s.belly = 0.7f, s.arms = 1.3f;
    s.legs = 1.25f, s.head = 1.1f, s.hair = 0, s.sleeves = 0, s.beard = true, s.gloves = true;
    s.skin = {0.87f, 0.63f, 0.48f}, s.shirt = {0.78f, 0.12f, 0.1f}, s.pants = {0.16f, 0.22f, 0.42f};
    s.shoes = {0.15f, 0.1f, 0.08f}, s.hairColor = {0.3f, 0.17f, 0.08f}, s.accent = {0.95f, 0.78f, 0.15f};
    s.glove = {0.62f, 0.1f, 0.08f}, s.belt = {0.12f, 0.08f, 0.05f};
    c.push_back({s, "Brawler0", 10, 7000, "", "anim/brawler/player.controller.json"});
    s = {};
    s.name = "brawler1", s.rig = "brawler", s.bulk = 0.95f, s.shoulders = 1.6f, s.arms = 1.55f, s.legs = 1.0f;
    s.head = 0.95f, s.hair = 2, s.sleeves = 0, s.gloves = true;
    s.skin = {0.55f, 0.36f, 0.24f}, s.shirt = {0.1f, 0.55f, 0.55f}, s.pants = {0.22f, 0.22f, 0.24f};
    s.shoes = {0.85f, 0.85f, 0.82f}, s.hairColor = {0.1f, 0.8f, 0.3f}, s.accent = {0.9f, 0.2f, 0.6f};
    s.glove = {0.92f, 0.92f, 0.9f}, s.belt = {0.75f, 0.15f, 0.5f};
    c.push_back({s, "Brawler1", 10, 7000, "", "anim/brawler/player.controller.json"});
    s = {};
    s.name = "brawler2", s.rig = "brawler", s.bulk = 1.15f, s.shoulders = 1.3f, s.arms = 1.25f, s.legs = 1.15f;
    s.head = 1.0f, s.belly = 0.2f, s.hair = 5, s.sleeves = 1, s.vest = true;
    s.skin = {0.95f, 0.76f, 0.62f}, s.shirt = {0.95f, 0.75f, 0.1f}, s.pants = {0.38f, 0.25f, 0.15f};
    s.shoes = {0.2f, 0.2f, 0.2f}, s.hairColor = {0.92f, 0.8f, 0.45f}, s.accent = {0.2f, 0.2f, 0.7f};
    c.push_back({s, "Brawler2", 10, 7000, "", "anim/brawler/player.controller.json"});
    // Hostiles, police, citizens.
    s = {};
    s.name = "gunman", s.rig = "human", s.hair = 1, s.sleeves = 2, s.vest = true, s.gloves = true;
    s.shirt = {0.12f, 0.12f, 0.13f}, s.pants = {0.1f, 0.1f, 0.1f}, s.accent = {0.3f, 0.32f, 0.28f};
    s.hairColor = {0.08f, 0.06f, 0.05f}, s.glove = {0.08f, 0.08f, 0.08f};
    c.push_back({s, "Gunman", 11, 5000, "", "anim/human/enemy.controller.json"});
    // Armed hostiles wear jackets: a leather one and a bomber over a hood.
    s = {};
    s.name = "gunman1", s.rig = "human", s.bulk = 1.1f, s.shoulders = 1.1f, s.hair = 2, s.sleeves = 2, s.jacket = true;
    s.shirt = {0.32f, 0.18f, 0.1f}, s.inner = {0.75f, 0.15f, 0.12f}, s.pants = {0.18f, 0.2f, 0.3f};
    s.skin = {0.62f, 0.43f, 0.3f}, s.hairColor = {0.12f, 0.08f, 0.05f}, s.belt = {0.1f, 0.08f, 0.06f};
    // Shares the root name of the entry above but not its files: this one becomes
    // characters/gunman1.json and characters/gunman1_ragdoll.json.
    c.push_back({s, "Gunman", 11, 5000, "", "anim/human/enemy.controller.json"});
    s = {};
    s.name = "gunman2", s.rig = "human", s.bulk = 0.95f, s.hair = 3, s.sleeves = 2, s.jacket = true, s.beard = true;
    s.shirt = {0.22f, 0.3f, 0.18f}, s.inner = {0.1f, 0.1f, 0.1f}, s.pants = {0.3f, 0.28f, 0.22f};
    s.accent = {0.12f, 0.12f, 0.12f}, s.skin = {0.9f, 0.7f, 0.56f}, s.hairColor = {0.35f, 0.22f, 0.1f};
    s.shoes = {0.3f, 0.22f, 0.12f};
    c.push_back({s, "Gunman", 11, 5000, "", "anim/human/enemy.controller.json"});
    // Police: the uniform shirt with badge and patches, dark trousers, a peaked cap.
    s = {};
    s.name = "police", s.rig = "human", s.bulk = 1.05f, s.hair = 3, s.sleeves = 1, s.badge = true;
    s.shirt = {0.45f, 0.6f, 0.85f}, s.pants = {0.1f, 0.12f, 0.28f}, s.accent = {0.08f, 0.1f, 0.25f};
    s.skin = {0.7f, 0.5f, 0.36f}, s.belt = {0.05f, 0.05f, 0.05f}, s.shoes = {0.05f, 0.05f, 0.06f};
    c.push_back({s, "Police", 11, 5000, "", "anim/human/enemy.controller.json"});
    s = {};
    s.name = "police1", s.rig = "human", s.bulk = 0.92f, s.shoulders = 0.9f, s.hair = 3, s.sleeves = 2, s.badge = true;
    s.belly = 0.3f, s.shirt = {0.38f, 0.52f, 0.78f}, s.pants = {0.1f, 0.12f, 0.28f}, s.accent = {0.08f, 0.1f, 0.25f};
    s.skin = {0.42f, 0.28f, 0.18f}, s.belt = {0.05f, 0.05f, 0.05f}, s.shoes = {0.05f, 0.05f, 0.06f};
    c.push_back({s, "Police", 11, 5000, "", "anim/human/enemy.controller.json"});
    s = {};
    s.name = "citizen0", s.rig = "human", s.bulk = 0.9f, s.shoulders = 0.85f, s.hair = 4, s.sleeves = 1;
    s.shirt = {0.9f, 0.45f, 0.6f}, s.pants = {0.3f, 0.35f, 0.6f}, s.hairColor = {0.45f, 0.2f, 0.1f};
    // Citizens differ from hostiles in layer (0 instead of 11), yet run on the same rig and the
    // same state machine.
    c.push_back({s, "Citizen0", 0, 5000, "", "anim/human/enemy.controller.json"});
    s = {};
    s.name = "citizen1", s.rig = "human", s.bulk = 1.2f, s.belly = 0.8f, s.hair = 0, s.beard = true, s.sleeves = 1;
    s.shirt = {0.3f, 0.6f, 0.3f}, s.pants = {0.5f, 0.45f, 0.35f}, s.skin = {0.93f, 0.72f, 0.6f};
    s.hairColor = {0.5f, 0.5f, 0.5f};
    c.push_back({s, "Citizen1", 0, 5000, "", "anim/human/enemy.controller.json"});
    s = {};
    s.name = "citizen2", s.rig = "human", s.bulk = 0.95f, s.hair = 1, s.sleeves = 2;
    s.shirt = {0.95f, 0.95f, 0.92f}, s.pants = {0.15f, 0.15f, 0.15f}, s.skin = {0.42f, 0.28f, 0.18f};
    s.hairColor = {0.05f, 0.04f, 0.04f};
    c.push_back({s, "Citizen2", 0, 5000, "", "anim/human/enemy.controller.json"});
    s = {};
    s.name = "citizen3", s.rig = "human", s.bulk = 0.85f, s.shoulders = 0.9f, s.hair = 5, s.sleeves = 0, s.legs = 0.9f;
    s.shirt = {0.95f, 0.6f, 0.15f}, s.pants = {0.55f, 0.65f, 0.75f}, s.skin = {0.8f, 0.58f, 0.42f};
    s.hairColor = {0.1f, 0.06f, 0.04f}, s.shoes = {0.85f, 0.3f, 0.3f}, s.accent = {0.9f, 0.9f, 0.9f};
    c.push_back({s, "Citizen3", 0, 5000, "", "anim/human/enemy.controller.json"});
    s = {};
    s.name = "citizen4", s.rig = "human", s.bulk = 1.0f, s.hair = 1, s.sleeves = 2, s.jacket = true;
    s.shirt = {0.55f, 0.58f, 0.62f}, s.inner = {0.2f, 0.35f, 0.6f}, s.pants = {0.2f, 0.2f, 0.22f};
    s.skin = {0.95f, 0.78f, 0.66f}, s.hairColor = {0.55f, 0.35f, 0.15f}, s.shoes = {0.35f, 0.2f, 0.1f};
    c.push_back({s, "Citizen4", 0, 5000, "", "anim/human/enemy.controller.json"});
    // The giant attacker ("Main SH"), its stunned copy, and the celebrating player.
    s = {};
    s.name = "giant", s.rig = "giant", s.bulk = 1.4f, s.shoulders = 1.5f, s.arms = 1.55f, s.legs = 1.3f, s.belly = 0.4f;
    s.head = 0.9f, s.hair = 2, s.sleeves = 0, s.vest = true, s.beard = true, s.menace = true;
    s.skin = {0.55f, 0.62f, 0.45f}, s.shirt = {0.35f, 0.22f, 0.12f}, s.pants = {0.25f, 0.18f, 0.1f};
    s.accent = {0.45f, 0.3f, 0.15f}, s.hairColor = {0.1f, 0.08f, 0.06f};
    c.push_back({s, "Main SH", 11, 9000, "", "anim/giant/attacker.controller.json"});
    // Relies on `s` still holding the giant's look, so no reset may come between that entry and
    // this copy.
    HumanoidStyle stunned = s;
    stunned.name = "giant_stunned";
    // Borrows the giant's body: the prefab goes to characters/giant_stunned.json but refers to
    // characters/giant.mesh.json. The look is still copied because the prefab is built from the
    // style as well as the mesh.
    c.push_back({stunned, "Main SH Stunned", 11, 9000, "giant", "anim/giant/stunned.controller.json"});
    // Index 0 has to stay "brawler0", the body named as `meshOf` below. Putting another character
    // first would pair one brawler's style with another's mesh.
    HumanoidStyle celebrate = c[0].style;
    celebrate.name = "player_celebrate";
    c.push_back({celebrate, "Player Celebrate", 0, 7000, "brawler0", "anim/brawler/celebrate.controller.json"});
    return c;
}

// The rigs are function-local statics: the language guarantees that they are initialised once even
// when several workers arrive together, and the returned references stay valid until the program
// exits. A name that matches neither test gets the human rig, with no error.
const HumanoidRig& RigFor(const std::string& name) {
    static const HumanoidRig brawler = HumanoidRig::Brawler();
    static const HumanoidRig human = HumanoidRig::Human();
    static const HumanoidRig giant = HumanoidRig::Giant();
    if (name == "brawler") return brawler;
    if (name == "giant") return giant;
    return human;
}

}  // namespace

// Returns 2 for a missing output folder, 1 when a clip cannot be built or the writer reports a
// failure, and 0 otherwise. Bodies come first, then the files per character, then the files per
// rig, and the manifest last.
int main(int argc, char** argv) {
    std::string out;
    // Stopping one short of the end keeps `argv[i + 1]` a real argument, so a trailing "--out"
    // with no value is ignored and ends in the usage message. If the option is repeated, the last
    // one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    if (out.empty()) {
        std::fprintf(stderr, "usage: gen_characters --out <content dir>\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    meshkit::ContentWriter w(out);
    // Every prefab refers to this one material, so the style's colours play no part in it.
    const std::string material = "characters/body.material.json";
    w.WriteMaterial(material, Color::white());

    // Bodies are built side by side (each from its own style, nothing shared but the rigs,
    // which are read only) and written in cast order, so the files are the same bytes on any
    // number of cores.
    const std::vector<Character> cast = Cast();
    // Sized in full before any thread starts, so the vector never reallocates while workers store
    // into it. Slots of characters that borrow a mesh stay empty.
    std::vector<meshkit::TriMesh> bodies(cast.size());
    {
        // The next cast index to hand out. It is shared by all workers, which is why it is atomic.
        std::atomic<size_t> next{0};
        // Captures by reference, which is sound because every thread is joined before this block
        // ends.
        auto work = [&] {
            // `fetch_add` returns the old value, so no two workers get the same index. With 16
            // characters and four workers, indices 0 to 15 are built once each, then each worker
            // draws one number from 16 to 19 and stops. Drawing one at a time also keeps slow
            // bodies from holding up the rest.
            for (size_t i; (i = next.fetch_add(1)) < cast.size();) {
                const Character& ch = cast[i];
                // Skipping is enough to move on, since the loop condition itself draws the next
                // index.
                if (!ch.meshOf.empty()) continue;
                const HumanoidRig& rig = RigFor(ch.style.rig);
                meshkit::SdfShape shape = HumanoidBody::Build(rig, ch.style);
                meshkit::SurfaceNets nets;
                // The cell grows with the rig, so each body is about 115 cells tall whatever its
                // size: a height of 1.8 gives cells of about 0.0157.
                nets.cellSize = rig.H() / 115.0f;
                meshkit::TriMesh tm = nets.Polygonise(shape);
                meshkit::MeshSimplifier simplify;
                simplify.targetTriangles = ch.triangles;
                // Unlike the cell size, this is not scaled by height, so all rigs get the same
                // value.
                simplify.maxError = 0.004f;
                simplify.Simplify(tm);
                // Runs after simplification, so it works on the mesh that is kept, and needs
                // `shape`, which is gone once this iteration ends. The last argument is the body
                // scale, 1 for a height of 1.8.
                HumanoidBody::BakeOcclusion(shape, tm, rig.H() / 1.8f);
                // Each worker writes only to the slot of the index it drew, so no lock is needed.
                bodies[i] = std::move(tm);
            }
        };
        // `hardware_concurrency` may return 0 when the count is unknown; the outer `max` turns
        // that into one worker. Sixteen cores are capped to four.
        const unsigned cores = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
        std::vector<std::thread> pool;
        // Counts from 1 because the main thread is a worker too: four cores means three extra
        // threads, and one core means none.
        for (unsigned t = 1; t < cores; ++t) pool.emplace_back(work);
        work();
        // The bodies may be read only after this. A thread that is still joinable when the vector
        // is destroyed would also terminate the program.
        for (std::thread& t : pool) t.join();
    }

    size_t totalTriangles = 0;
    for (size_t ci = 0; ci < cast.size(); ++ci) {
        const Character& ch = cast[ci];
        const HumanoidRig& rig = RigFor(ch.style.rig);
        // For "player_celebrate" this gives characters/brawler0.mesh.json, the file written by the
        // entry it borrows from.
        std::string mesh = "characters/" + (ch.meshOf.empty() ? ch.style.name : ch.meshOf) + ".mesh.json";
        if (ch.meshOf.empty()) {
            meshkit::TriMesh& tm = bodies[ci];
            // Feeds only the log line below; nothing written depends on it.
            const BodyMeasure measure = BodyMeasure::Of(rig, tm);
            meshkit::SkinBinder binder;
            // Scaled with the body like the occlusion: 0.035 at a height of 1.8, twice that at
            // 3.6.
            binder.falloff = 0.035f * rig.H() / 1.8f;
            // Has to come before the mesh is written, as the file is written together with the
            // skeleton.
            binder.Bind(rig.skeleton, tm);
            // Crowds fill the street: past a dozen metres (scaled by body height) a character needs
            // far fewer triangles, and past thirty its shadow is a smudge nobody misses.
            const float reach = rig.H() / 1.8f;
            // At a height of 1.8 the two distances are 12 and 30; a body twice as tall would use
            // 24 and 60, so the change happens at about the same apparent size.
            std::vector<engine::MeshLodSpec> lods = {{12.0f * reach, 0.4f, true}, {30.0f * reach, 0.15f, false}};
            w.WriteMesh(mesh, ch.style.name, tm, &rig.skeleton, lods);
            // Counts each body once, at full detail: borrowed meshes and the distant levels are
            // left out of the total.
            totalTriangles += tm.triangleCount();
            std::printf("%s: %zu triangles, %zu vertices, %s\n", ch.style.name.c_str(), tm.triangleCount(),
                        tm.vertexCount(), measure.Text().c_str());
        }
        // Built for borrowers too. The avatar path uses `rig.name`, while the avatar file is
        // written further down under the literal rig names, so the two must agree.
        nlohmann::json prefab = CharacterPrefab::Build(rig, ch.style, ch.root, mesh, material, ch.layer, ch.controller,
                                                       "characters/" + rig.name + ".avatar.json");
        w.WriteJson("characters/" + ch.style.name + ".json", prefab);
        // Hostiles and passers-by leave a body behind when they die; the giant is replaced by its
        // stunned copy instead and the brawlers get up again.
        if (ch.style.rig == "human")
            w.WriteJson("characters/" + ch.style.name + "_ragdoll.json",
                        CharacterPrefab::Ragdoll(prefab, ch.root + " Ragdoll"));
    }
    // From here on the work is per rig, not per character: all characters on a rig share its
    // avatar and clips. A new rig needs an entry here and a branch in `RigFor`.
    for (const char* r : {"brawler", "human", "giant"}) {
        const HumanoidRig& rig = RigFor(r);
        w.WriteJson(std::string("characters/") + r + ".avatar.json", CharacterPrefab::Avatar(rig));
        ClipLibrary lib(rig);
        // The last branch takes whatever is neither "brawler" nor "human", so an added rig would
        // get the attacker's clips until it has a branch of its own.
        std::vector<ClipLibrary::Clip> clips = std::string(r) == "brawler" ? lib.PlayerClips()
                                               : std::string(r) == "human"  ? lib.EnemyClips()
                                                                            : lib.AttackerClips();
        // Pairs of state name and clip path, in clip order, from which the state machines below
        // are made.
        std::vector<std::pair<std::string, std::string>> states;
        for (const auto& clip : clips) {
            // Gait cycles are short and their planted feet must hold: they get denser keys.
            float rate = clip.loop && clip.rootMotion ? 60.0f : 30.0f;
            // `why` is declared first because the call receives it for the error text. An empty
            // result is the sign of failure.
            std::string why, built = tools::BuiltContent::Clip(lib.ToJson(clip, rate).dump(), lib.ContentPath(clip), why);
            if (built.empty()) {
                std::fprintf(stderr, "gen_characters: %s\n", why.c_str());
                // One bad clip ends the run here, before the manifest is written.
                return 1;
            }
            w.WriteText(lib.ContentPath(clip), built);
            // Must stay ahead of the viewer machine, which takes this clip from `states.back()`.
            states.emplace_back(clip.name, lib.ContentPath(clip));
            // The model viewer shows each loop on its own: a one-state machine per looping clip.
            if (clip.loop)
                w.WriteJson("anim/viewer/" + std::string(r) + "/" + clip.file + ".controller.json",
                            PlayerController::States("Viewer " + clip.name, {states.back()}, clip.name));
        }
        if (std::string(r) == "human") w.WriteJson("anim/human/enemy.controller.json", PlayerController::States("Enemy", states, "Idle"));
        if (std::string(r) == "giant") {
            w.WriteJson("anim/giant/attacker.controller.json", PlayerController::States("Attacker", states, "Idle"));
            // The same states as the attacker's machine; only the machine's name and the last
            // argument, "Hurts" instead of "Idle", differ.
            w.WriteJson("anim/giant/stunned.controller.json", PlayerController::States("Attacker Stunned", states, "Hurts"));
        }
        // Picks out one clip by name. Renaming "Celebrate" in the clip library would match
        // nothing, and the celebrating player's prefab would name a controller that was never
        // written.
        if (std::string(r) == "brawler")
            for (const auto& st : states)
                if (st.first == "Celebrate")
                    w.WriteJson("anim/brawler/celebrate.controller.json", PlayerController::States("Celebrate", {st}, "Celebrate"));
    }
    // Made from the folder alone, not from the `states` list, and stored under the path that the
    // three brawlers carry in `Cast()`.
    w.WriteJson("anim/brawler/player.controller.json", PlayerController::Build("anim/brawler"));
    // Kept last among the writes, after every other file has gone through the writer.
    w.WriteManifest("characters/manifest.json");
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("gen_characters: %zu files, %zu body triangles, %.2f s\n", w.written().size(), totalTriangles, seconds);
    // Single writes are not checked above; the writer's overall state decides the exit code here,
    // so a build script sees the failure.
    return w.ok() ? 0 : 1;
}
