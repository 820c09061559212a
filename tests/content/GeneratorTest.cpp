// Runs the character generator as the build does and checks what only a fresh run shows:
// determinism, and foot contacts of the gait cycles.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Assets.h"
#include "tools/characters/HumanoidRig.h"

namespace fs = std::filesystem;

namespace {

// Gives an empty folder under BRAWLER_TEST_TMP, or under the system's temporary folder when that
// is not set. Whatever was there is deleted, so files of an earlier run cannot be counted, and
// folders in use at the same time need different names.
fs::path TempDir(const std::string& name) {
    const char* base = std::getenv("BRAWLER_TEST_TMP");
    fs::path p = fs::path(base ? base : fs::temp_directory_path().string()) / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Opens in binary mode so that no line ending is translated before the comparison. A file that
// cannot be opened reads as empty, which is why callers check existence first.
std::string Slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Both paths are quoted because they may contain spaces. Only standard output is discarded, so the
// generator's error messages still reach the test log. The result is the raw status of
// std::system, where 0 means success.
int RunGenerator(const fs::path& out) {
    std::string cmd = std::string("\"") + BRAWLER_GEN_CHARACTERS + "\" --out \"" + out.string() + "\" > /dev/null";
    return std::system(cmd.c_str());
}

}  // namespace

TEST(CharacterGenerator, TwoRunsWriteTheSameBytes) {
    fs::path a = TempDir("gen_a"), b = TempDir("gen_b");
    // Both runs at once: it halves the wait, and two generators side by side must still agree.
    int second = -1;
    // The thread writes second and the main thread reads it only after join, so the two never
    // touch it at the same time. Each run has its own folder.
    std::thread other([&] { second = RunGenerator(b); });
    const int first = RunGenerator(a);
    other.join();
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 0);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(a)) {
        if (!entry.is_regular_file()) continue;
        fs::path rel = fs::relative(entry.path(), a);
        ASSERT_TRUE(fs::exists(b / rel)) << rel;
        // Compares inside EXPECT_TRUE, because EXPECT_EQ would print both whole files on a
        // mismatch.
        EXPECT_TRUE(Slurp(entry.path()) == Slurp(b / rel)) << rel << " differs between runs";
        ++files;
    }
    // Two runs that wrote nothing would agree as well, so a minimum number of files is required.
    EXPECT_GT(files, 50u);
}

TEST(CharacterGenerator, RefusesToRunWithoutAnOutputFolder) {
    std::string cmd = std::string("\"") + BRAWLER_GEN_CHARACTERS + "\" > /dev/null 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
}

// Planted feet must not slide: sample the clip with root motion kept, pose the rig by forward
// kinematics and follow each ankle while it is at ground height.
TEST(GeneratedClips, PlantedFeetHoldStillInTheWorld) {
    struct Row {
        const char* file;
        characters::HumanoidRig rig;
    };
    const Row rows[] = {{"anim/brawler/walk.json", characters::HumanoidRig::Brawler()},
                        {"anim/brawler/run.json", characters::HumanoidRig::Brawler()},
                        {"anim/brawler/armed_walk_left.json", characters::HumanoidRig::Brawler()},
                        {"anim/human/walk.json", characters::HumanoidRig::Human()},
                        {"anim/giant/walk.json", characters::HumanoidRig::Giant()}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.file);
        std::string error;
        auto clip = engine::Assets::Load<engine::AnimationClip>(r.file, error);
        ASSERT_TRUE(clip) << error;
        const auto& sk = r.rig.skeleton;
        // Tracks and bones are matched by index in the pose loop, so their counts must agree.
        ASSERT_EQ(clip->tracks.size(), sk.bones.size());
        const float groundY = r.rig.At("LeftFoot").y;
        int planted = 0;
        float worstSlide = 0.0f;
        std::vector<engine::Vector3> previous;
        std::vector<bool> wasDown(sk.bones.size(), false);
        const int steps = 120;
        // Runs to steps inclusive, giving 121 samples and 120 intervals with both ends of the clip
        // covered.
        for (int s = 0; s <= steps; ++s) {
            float t = clip->length * static_cast<float>(s) / steps;
            std::vector<engine::Vector3> pos(sk.bones.size());
            std::vector<engine::Quaternion> rot(sk.bones.size());
            // A child reads pos and rot of its parent from this same pass, so the skeleton must
            // list each parent before its children.
            for (size_t b = 0; b < sk.bones.size(); ++b) {
                float q[4] = {0, 0, 0, 1};
                clip->tracks[b].rotation.Evaluate(t, q);
                engine::Quaternion local = engine::Quaternion(q[0], q[1], q[2], q[3]).Normalized();
                int parent = sk.bones[b].parent;
                if (parent < 0) {
                    // Only a bone without a parent takes its position from the clip, and this is
                    // where the travel of the body enters. The others use the rig's fixed offset,
                    // turned by the parent's rotation.
                    float p[3];
                    clip->tracks[b].position.Evaluate(t, p);
                    pos[b] = {p[0], p[1], p[2]};
                    rot[b] = local;
                } else {
                    pos[b] = pos[parent] + rot[parent] * sk.bones[b].localPosition;
                    rot[b] = rot[parent] * local;
                }
            }
            for (const char* foot : {"LeftFoot", "RightFoot"}) {
                int f = sk.Find(foot);
                // The margin grows with the rig: with H() at 2.4 it is 0.0096 above groundY.
                bool down = pos[f].y < groundY + 0.004f * r.rig.H();
                // The foot must be down in this sample and in the one before, so the steps in
                // which it lands or lifts off are not measured as sliding.
                if (down && wasDown[f] && !previous.empty()) {
                    engine::Vector3 d = pos[f] - previous[f];
                    worstSlide = std::max(worstSlide, std::sqrt(d.x * d.x + d.z * d.z));
                    ++planted;
                }
                wasDown[f] = down;
            }
            previous = pos;
        }
        // At most 240 intervals can count, 120 for each foot. Without this floor a clip whose feet
        // never came down would leave worstSlide at 0 and pass.
        EXPECT_GT(planted, 40) << "the feet touch the ground for much of the cycle";
        // Per 1/120 of a cycle a foot moving with the body would travel centimetres.
        EXPECT_LT(worstSlide, 0.004f * r.rig.H()) << "a planted foot slides";
    }
}
