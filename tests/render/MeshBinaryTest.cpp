// The built (binary) form of "brawler-mesh": it loads to exactly what was written, levels of
// detail included, and a damaged file is refused with its reason (and the file's name through
// the asset loader), never read past its end.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/render/Render.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {

// Every stream filled, two submeshes, two levels of detail.
std::shared_ptr<Mesh> FullMesh() {
    auto m = MeshPrimitives::Sphere(0.5f, 32);
    m->name = "probe";
    // One entry per vertex is required, since validation refuses a stream of another length.
    m->uv.assign(m->vertices.size(), Vector2(0.25f, 0.75f));
    m->colors.assign(m->vertices.size(), Color(0.5f, 0.25f, 1, 1));
    m->boneWeights.resize(m->vertices.size());
    for (size_t i = 0; i < m->vertices.size(); ++i) {
        // The first influence alternates between bones 0 and 1. The highest bone index is 1, which
        // the two bind poses below just cover.
        m->boneWeights[i].boneIndex = {static_cast<uint16_t>(i % 2), 1, 0, 0};
        m->boneWeights[i].weight = {0.75f, 0.25f, 0, 0};
    }
    m->bindposes = {Matrix4x4::identity(), Matrix4x4::Translate({0, -1, 0})};
    // Split the triangles in two submeshes.
    std::vector<uint32_t> all = m->submeshes[0];
    // Dividing by 6 before multiplying by 3 keeps the cut on a triangle boundary: 15 indices give
    // 15 / 6 * 3 = 6, leaving 9 for the second part.
    size_t half = all.size() / 6 * 3;
    // The tail is cut off here and taken from the copy in the next line, so the copy has to be
    // made first.
    m->submeshes[0].resize(half);
    m->submeshes.push_back(std::vector<uint32_t>(all.begin() + static_cast<long>(half), all.end()));
    m->GenerateLods({{10, 0.5f, true}, {30, 0.1f, false}});
    m->RecalculateBounds();
    return m;
}

// Compares exactly, without tolerance, because both forms must give back the same values. The
// sizes are asserted before the loops so that a shorter stream in b ends the helper instead of
// being indexed past its end.
void ExpectSame(const Mesh& a, const Mesh& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.vertices, b.vertices);
    EXPECT_EQ(a.normals, b.normals);
    EXPECT_EQ(a.uv, b.uv);
    EXPECT_EQ(a.colors, b.colors);
    ASSERT_EQ(a.boneWeights.size(), b.boneWeights.size());
    for (size_t i = 0; i < a.boneWeights.size(); ++i) {
        EXPECT_EQ(a.boneWeights[i].boneIndex, b.boneWeights[i].boneIndex);
        EXPECT_EQ(a.boneWeights[i].weight, b.boneWeights[i].weight);
    }
    EXPECT_EQ(a.bindposes, b.bindposes);
    EXPECT_EQ(a.submeshes, b.submeshes);
    ASSERT_EQ(a.lods.size(), b.lods.size());
    for (size_t l = 0; l < a.lods.size(); ++l) {
        EXPECT_EQ(a.lods[l].distance, b.lods[l].distance);
        EXPECT_EQ(a.lods[l].castShadows, b.lods[l].castShadows);
        EXPECT_EQ(a.lods[l].submeshes, b.lods[l].submeshes);
    }
    EXPECT_EQ(a.bounds(), b.bounds());
}

TEST(MeshBinaryTest, BothFormsRoundTripEveryStreamAndLevel) {
    auto m = FullMesh();
    ASSERT_EQ(m->lods.size(), 2u);
    std::string error;
    for (bool optimised : {false, true}) {
        std::string bytes = MeshFormat::WriteBinary(*m, optimised);
        EXPECT_TRUE(MeshFormat::IsBinary(bytes));
        // Starts as the opposite of the expected value, so the check below passes only if Load
        // really writes the flag.
        bool flag = !optimised;
        auto back = MeshFormat::Load(bytes, error, &flag);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(flag, optimised);
        ExpectSame(*m, *back);
    }
    // The JSON form carries the levels too (the authoring form stays complete).
    bool flag = true;
    // Load takes JSON as well as binary bytes. The flag starts as true here and has to come back
    // false.
    auto fromJson = MeshFormat::Load(MeshFormat::Write(*m), error, &flag);
    ASSERT_TRUE(fromJson) << error;
    EXPECT_FALSE(flag);
    ExpectSame(*m, *fromJson);
}

TEST(MeshBinaryTest, EveryTruncationIsRefusedWithoutReadingPastTheEnd) {
    std::string bytes = MeshFormat::WriteBinary(*FullMesh(), true);
    // Each prefix is copied into a buffer of its own size so a read past it is a sanitizer fault.
    for (size_t n = 0; n < bytes.size(); ++n) {
        std::vector<char> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
        std::string error;
        EXPECT_FALSE(MeshFormat::ParseBinary(std::string_view(cut.data(), cut.size()), error)) << n << " bytes";
        // The string is new for each prefix, so the reason found in it comes from this refusal.
        EXPECT_FALSE(error.empty());
    }
}

TEST(MeshBinaryTest, DamagedFilesAreRefusedWithTheReason) {
    const std::string good = MeshFormat::WriteBinary(*FullMesh(), true);
    // Header: magic (8), version (4), flags (4), size (8), then the name's length (4) and bytes.
    const size_t afterName = 8 + 4 + 4 + 8 + 4 + std::string("probe").size();
    // The name ends at 28 + 5 = 33, and six 4-byte values follow it, which puts the vertex count
    // at byte 57.
    const size_t vertexCountAt = afterName + 6 * 4;
    struct Case {
        const char* what;
        // Receives the bytes and the offset of the vertex count. Damage to the header ignores the
        // offset and uses fixed places: the version at 8, the size at 8 + 4 + 4 = 16.
        void (*damage)(std::string&, size_t);
        const char* mentions;
    };
    // The first position value comes straight after the 4-byte count, hence at + 4 in the last
    // case. The huge count has to be reported as truncated data.
    const Case cases[] = {
        {"another magic", [](std::string& s, size_t) { s[0] = 'X'; }, "BRAWLMSH"},
        {"a later version", [](std::string& s, size_t) { uint32_t v = 2; std::memcpy(&s[8], &v, 4); }, "version 2"},
        {"trailing bytes", [](std::string& s, size_t) { s += "junk"; }, "trailing"},
        {"a size that lies", [](std::string& s, size_t) { uint64_t v = 12; std::memcpy(&s[16], &v, 8); }, "announces"},
        {"a huge vertex count", [](std::string& s, size_t at) { uint32_t v = 0xFFFFFFFFu; std::memcpy(&s[at], &v, 4); }, "truncated"},
        {"a position that is not a number",
         [](std::string& s, size_t at) { float nan = std::nanf(""); std::memcpy(&s[at + 4], &nan, 4); }, "not finite"},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so faults do not add up and the message belongs to one
        // of them.
        std::string bad = good;
        c.damage(bad, vertexCountAt);
        std::string error;
        EXPECT_FALSE(MeshFormat::ParseBinary(bad, error)) << c.what;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << c.what << ": " << error;
    }
    // An index past the vertices: the same check as the JSON form, after a well-formed read.
    auto m = FullMesh();
    // The vertex count itself is the smallest index out of range. WriteBinary writes it out
    // unchecked, and the refusal comes from reading it back.
    m->lods[1].submeshes[0][0] = static_cast<uint32_t>(m->vertices.size());
    std::string error;
    EXPECT_FALSE(MeshFormat::ParseBinary(MeshFormat::WriteBinary(*m, true), error));
    EXPECT_NE(error.find("lods[1]"), std::string::npos) << error;
}

// GoogleTest does not let one suite mix TEST and TEST_F, so the test that needs the scene fixture
// has a suite name of its own.
class MeshBinaryLoadTest : public test::SceneFixture {};

TEST_F(MeshBinaryLoadTest, TheLoaderNamesTheFileOfABrokenBinary) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(std::getenv("BRAWLER_TEST_TMP") ? std::getenv("BRAWLER_TEST_TMP") : "/tmp") / "mesh_binary";
    fs::create_directories(root / "meshes");
    std::string bytes = MeshFormat::WriteBinary(*FullMesh(), true);
    // The content is binary although the name ends in .json, so the loader has to tell the form
    // from the bytes. The temporary stream closes at the end of the statement, which completes the
    // file before it is loaded.
    std::ofstream(root / "meshes/whole.mesh.json", std::ios::binary) << bytes;
    std::ofstream(root / "meshes/cut.mesh.json", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    auto oldRoots = Content::Roots();
    Content::AddRoot(root.string());
    // Drops assets cached earlier, so that both paths are read from the files just written.
    Assets::ClearCache();

    std::string error;
    auto whole = Assets::Load<Mesh>("meshes/whole.mesh.json", error);
    ASSERT_TRUE(whole) << error;
    EXPECT_EQ(whole->lods.size(), 2u);
    EXPECT_FALSE(Assets::Load<Mesh>("meshes/cut.mesh.json", error));
    EXPECT_NE(error.find("meshes/cut.mesh.json"), std::string::npos) << error;
    EXPECT_NE(error.find("truncated"), std::string::npos) << error;

    // Roots and cache are shared by the whole process. Both are put back so that later tests find
    // neither this directory nor its meshes.
    Content::SetRoots(oldRoots);
    Assets::ClearCache();
}

}  // namespace
