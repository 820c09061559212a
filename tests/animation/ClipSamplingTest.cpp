// Sampling and writing a pose the cheap ways must give exactly what the weighted sums give: the
// bones of one time line sharing one segment search, the clip player reading a bone only where
// the clips leave it a share, and a clip playing alone written straight from its keys. Each is
// held against the long way (every track searched on its own; every bone read, summed, resolved
// and written) on a twin skeleton, bit for bit.
#include <cstring>
#include <random>

#include "AnimationTestRig.h"
#include "support/SceneFixture.h"

using namespace engine;
using namespace animtest;

namespace {

const std::vector<std::string> kBones = {"Hips", "Hips/Spine", "Hips/Spine/Chest", "Hips/Spine/Chest/UpperChest",
                                         "Hips/Spine/Chest/UpperChest/Neck", "Hips/Spine/Chest/UpperChest/Neck/Head",
                                         "Hips/LeftUpperLeg", "Hips/LeftUpperLeg/LeftLowerLeg",
                                         "Hips/RightUpperLeg", "Hips/RightUpperLeg/RightLowerLeg"};

template <int N>
void Keys(KeyTrack<N>& k, const std::vector<float>& times, std::mt19937& rng, float scale) {
    std::uniform_real_distribution<float> v(-1.f, 1.f);
    k.times = times;
    k.values.clear();
    for (size_t i = 0; i < times.size(); ++i)
        for (int c = 0; c < N; ++c) k.values.push_back(v(rng) * scale);
    k.SetSmoothTangents();
}

// Rotation and position keys on most bones on one even time line; one bone on a shifted time
// line, one on uneven times, one holding -0 (what the sums turn into +0), one bone left out.
std::shared_ptr<AnimationClip> BakedClip(const std::string& name, uint32_t seed, size_t bones) {
    std::mt19937 rng(seed);
    auto c = std::make_shared<AnimationClip>();
    c->name = name;
    c->length = 1.0f;
    c->wrapMode = WrapMode::Loop;
    std::vector<float> even, shifted, uneven = {0.f, 0.07f, 0.3f, 0.31f, 0.8f, 1.0f};
    for (int k = 0; k <= 24; ++k) even.push_back(k / 24.f), shifted.push_back(k / 24.f + 0.01f);
    for (size_t b = 0; b < bones; ++b) {
        BoneTrack t;
        t.path = kBones[b];
        const std::vector<float>& times = b == 3 ? shifted : b == 5 ? uneven : even;
        Keys(t.rotation, times, rng, 1.f);
        Keys(t.position, times, rng, 0.3f);
        if (b == 4)
            for (size_t i = 0; i < t.position.values.size(); i += 3) t.position.values[i] = -0.0f;
        c->tracks.push_back(std::move(t));
    }
    c->Finish();
    return c;
}

class ClipSamplingTest : public test::SceneFixture {
protected:
    GameObject* Rig(const std::string& name) {
        Humanoid h = BuildHumanoid(name, false);
        return h.root;
    }
    static std::vector<uint32_t> Bits(GameObject* root) {
        std::vector<uint32_t> out;
        for (const std::string& path : kBones) {
            Transform* t = root->transform()->Find(path);
            const Vector3 p = t->localPosition(), s = t->localScale();
            const Quaternion q = t->localRotation();
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}) {
                uint32_t b;
                std::memcpy(&b, &f, 4);
                out.push_back(b);
            }
        }
        return out;
    }
};

TEST_F(ClipSamplingTest, BonesOnOneTimeLineShareTheSearchAndSampleAsAlone) {
    auto clip = BakedClip("Run", 7, kBones.size());
    int shared = 0;
    for (const BoneTrack& t : clip->tracks) shared += t.rotation.onClipTimeline + t.position.onClipTimeline;
    EXPECT_EQ(shared, 2 * (static_cast<int>(kBones.size()) - 2)) << "the shifted and the uneven bone keep their own";
    // The same clip with every track searching on its own.
    auto alone = std::make_shared<AnimationClip>(*clip);
    for (BoneTrack& t : alone->tracks) t.rotation.onClipTimeline = t.position.onClipTimeline = false;

    GameObject* rig = Rig("Sampled");
    AnimationBindings bindings;
    bindings.Build(rig, {clip.get(), alone.get()}, "test");
    AnimationPose a, b;
    a.Resize(bindings.transforms.size(), 0);
    b.Resize(bindings.transforms.size(), 0);
    for (float t : {-0.5f, 0.f, 1.f / 24.f, 0.013f, 0.25f, 0.5f, 0.999f, 1.f, 1.5f}) {
        a.Clear();
        b.Clear();
        bindings.Accumulate(*clip, 0, t, 0.6f, false, a);
        bindings.Accumulate(*alone, 1, t, 0.6f, false, b);
        ASSERT_EQ(0, std::memcmp(a.position.data(), b.position.data(), a.position.size() * sizeof(Vector3))) << t;
        ASSERT_EQ(0, std::memcmp(a.rotation.data(), b.rotation.data(), a.rotation.size() * sizeof(Quaternion))) << t;
    }
}

TEST_F(ClipSamplingTest, TheClipPlayersShortWaysWriteWhatTheSumsWrite) {
    // "Run" keys every bone, "Wave" only the first six: a blend of the two leaves the legs a
    // share of their own pose, and "Wave" alone leaves them as they stand.
    auto run = BakedClip("Run", 11, kBones.size() - 1);
    auto wave = BakedClip("Wave", 12, 6);
    GameObject* fast = Rig("Fast");
    GameObject* slow = Rig("Slow");
    AnimationBindings fb, sb;
    fb.Build(fast, {run.get(), wave.get()}, "fast");
    sb.Build(slow, {run.get(), wave.get()}, "slow");
    ASSERT_EQ(fb.transforms.size(), sb.transforms.size());
    std::vector<Transform*> live;
    fb.LiveTargets(live);
    AnimationPose fsum, ssum, fout, sout;
    for (AnimationPose* p : {&fsum, &ssum, &fout, &sout}) p->Resize(fb.transforms.size(), 0);

    struct Row {
        const char* what;
        std::vector<std::pair<int, float>> clips;  // clip index, weight
    };
    const Row rows[] = {
        {"Run alone", {{0, 1.f}}},
        {"Wave alone", {{1, 1.f}}},
        {"a cross-fade", {{0, 0.35f}, {1, 0.65f}}},
        {"fading out, below full weight", {{1, 0.4f}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (int frame = 0; frame < 40; ++frame) {
            const float t = 0.037f * static_cast<float>(frame) - 0.1f;
            // The long way on one twin.
            ssum.Clear();
            for (auto [c, w] : row.clips) sb.Accumulate(c == 0 ? *run : *wave, c, t, w, false, ssum);
            sb.ReadCurrent(sout);
            sb.ResolveOver(ssum, sout);
            sb.Write(sout);
            // The clip player's way on the other.
            bool alone = row.clips.size() == 1 && row.clips[0].second == 1.f &&
                         fb.WriteSingle(row.clips[0].first == 0 ? *run : *wave, row.clips[0].first, t, live);
            EXPECT_EQ(alone, row.clips.size() == 1 && row.clips[0].second == 1.f);
            if (!alone) {
                fsum.Clear();
                for (auto [c, w] : row.clips) fb.Accumulate(c == 0 ? *run : *wave, c, t, w, false, fsum);
                fb.ResolveOverCurrent(fsum, live, fout);
                fb.Write(fout, live);
            }
            ASSERT_EQ(Bits(fast), Bits(slow)) << "frame " << frame;
        }
    }
    // A slot kept after the clips were bound is not in their maps: the sums must write it.
    fb.Keep(fast->transform()->Find(kBones.back()), kBones.back(), AnimationBindings::kRotation);
    fb.LiveTargets(live);
    EXPECT_FALSE(fb.WriteSingle(*run, 0, 0.2f, live));
}

// The clip player keeps the bones it looked up while the hierarchy stands still; a bone that
// goes (at the end of a frame or at once) is never written again, and the others play on.
TEST_F(ClipSamplingTest, ABoneDestroyedUnderAPlayingClipIsLeftOutFromThen) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "DestroyImmediate" : "Destroy");
        GameObject* rig = Rig(immediate ? "Now" : "Later");
        auto* player = rig->AddComponent<Animation>();
        player->AddClip(BakedClip("Run", 21, kBones.size()));
        ASSERT_TRUE(player->Play("Run"));
        Step(3);
        Transform* head = rig->transform()->Find(kBones[5]);
        Transform* chest = rig->transform()->Find(kBones[2]);
        if (immediate) DestroyImmediate(head->gameObject());
        else Destroy(head->gameObject());
        const Quaternion before = chest->localRotation();
        Step(5);
        EXPECT_EQ(rig->transform()->Find(kBones[5]), nullptr);
        EXPECT_FALSE(chest->localRotation() == before) << "the rest still plays";
        EXPECT_TRUE(player->IsPlaying("Run"));
    }
}

}  // namespace
