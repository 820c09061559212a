// The city of the first level, laid out as data.
//
// Sections:
//   helpers        box, ramp and spot builders, the palette
//   streets        the road deck, lane markings, pavements with kerbs, crossings with dropped kerbs
//   blocks         building lots, the park, the plaza (stairs, steps, ramp, platform), the stunt lot
//                  (loop-the-loop tagged "Loop"), the warehouse (indoor volume, sliding door)
//   waterfront     promenade, railing, the steep embankment, the water ("DeadZone")
//   furniture      lamps, benches, bins, cones, barriers, parked cars, obstacles
//   routes, spots  traffic loops along the lanes; spawns, objectives, pickups, props, activities
//
// Axes: x east, y up, z north; the street grid's first crossing is at the origin. Road top is
// y = 0, pavements and lots stand kerbHeight higher.
#include "tools/city/CityGenerator.h"

#include <cmath>
#include <string>

#include "engine/core/Quaternion.h"
#include "engine/core/RandomStream.h"

namespace tools {
namespace {
using engine::Color;
using engine::Quaternion;
using engine::Vector3;

constexpr float kDeg = 57.29577951f;

struct Ctx {
    CityLayout& city;
    engine::RandomStream rng;
    float P, W, pave, kerb;

    float StreetX(int i) const { return i * P; }
    float StreetZ(int j) const { return j * P; }
    // The block's area inside the kerbs (pavement ring included).
    float BlockMinX(int i) const { return i * P + W * 0.5f; }
    float BlockMaxX(int i) const { return (i + 1) * P - W * 0.5f; }
    float BlockMinZ(int j) const { return j * P + W * 0.5f; }
    float BlockMaxZ(int j) const { return (j + 1) * P - W * 0.5f; }
    float LotMinX(int i) const { return BlockMinX(i) + pave; }
    float LotMaxX(int i) const { return BlockMaxX(i) - pave; }
    float LotMinZ(int j) const { return BlockMinZ(j) + pave; }
    float LotMaxZ(int j) const { return BlockMaxZ(j) - pave; }
};

std::string Num(int k) { return std::to_string(k); }

// An axis-aligned box from its footprint corners and its bottom and top heights.
CityBox& Slab(Ctx& c, const std::string& name, const std::string& kind, float x0, float z0, float x1, float z1, float y0,
              float y1) {
    CityBox b;
    b.name = name;
    b.kind = kind;
    b.position = {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, (z0 + z1) * 0.5f};
    b.size = {std::fabs(x1 - x0), std::fabs(y1 - y0), std::fabs(z1 - z0)};
    c.city.boxes.push_back(b);
    return c.city.boxes.back();
}

CityBox& Ground(Ctx& c, const std::string& name, const std::string& kind, float x0, float z0, float x1, float z1, float top,
                const std::string& surface, Color colour, const std::string& material) {
    CityBox& b = Slab(c, name, kind, x0, z0, x1, z1, top - 0.5f, top);
    b.walkable = true;
    b.surface = surface;
    b.tag = surface;  // the footstep table keys on the ground object's tag
    b.layer = "Terrain";
    b.colour = colour;
    b.material = material;
    return b;
}

// An inclined slab whose top face runs from `low` to `high` (both on the centre line of the
// top face), `width` across; its thickness hangs below the top face.
CityBox& Incline(Ctx& c, const std::string& name, const std::string& kind, Vector3 low, Vector3 high, float width,
                 float thickness) {
    Vector3 d = high - low;
    float run = std::sqrt(d.x * d.x + d.z * d.z);
    float yaw = std::atan2(d.x, d.z) * kDeg;
    float pitch = -std::atan2(d.y, run) * kDeg;  // a positive pitch tips +z down
    Quaternion q = Quaternion::Euler(pitch, yaw, 0);
    Vector3 normal = q * Vector3::up();
    CityBox b;
    b.name = name;
    b.kind = kind;
    b.size = {width, thickness, d.magnitude()};
    b.rotation = {pitch, yaw, 0};
    b.position = (low + high) * 0.5f - normal * (thickness * 0.5f);
    b.slopeDeg = std::atan2(std::fabs(d.y), run) * kDeg;
    b.walkable = true;
    b.layer = "Terrain";
    c.city.boxes.push_back(b);
    return c.city.boxes.back();
}

CitySpot& Spot(Ctx& c, const std::string& name, const std::string& kind, Vector3 at, float yaw = 0.0f,
               const std::string& prop = "") {
    CitySpot s;
    s.name = name;
    s.kind = kind;
    s.position = at;
    s.yaw = yaw;
    s.prop = prop;
    c.city.spots.push_back(s);
    return c.city.spots.back();
}

Color Jitter(Ctx& c, Color base, float amount) {
    auto j = [&](float v) { return std::fmin(1.0f, std::fmax(0.0f, v + c.rng.Range(-amount, amount))); };
    return {j(base.r), j(base.g), j(base.b), 1.0f};
}

const Color kAsphalt(0.22f, 0.22f, 0.24f), kPavement(0.62f, 0.6f, 0.57f), kKerb(0.72f, 0.71f, 0.68f);
const Color kGrass(0.33f, 0.55f, 0.24f), kPaint(0.93f, 0.93f, 0.9f), kMetal(0.45f, 0.48f, 0.52f);
const Color kFacades[] = {{0.78f, 0.45f, 0.35f}, {0.86f, 0.78f, 0.62f}, {0.55f, 0.62f, 0.7f}, {0.9f, 0.86f, 0.8f},
                          {0.62f, 0.5f, 0.42f},  {0.5f, 0.6f, 0.52f},   {0.82f, 0.66f, 0.4f}, {0.42f, 0.47f, 0.56f}};
const char* kFacadeMaterials[] = {"facade_brick", "facade_plaster", "facade_glass", "facade_concrete"};

// ---- streets ----------------------------------------------------------------------------------

void Streets(Ctx& c, int nx, int nz) {
    float x0 = -c.W * 0.5f, x1 = nx * c.P + c.W * 0.5f, z0 = -c.W * 0.5f, z1 = nz * c.P + c.W * 0.5f;
    Ground(c, "Road", "road", x0, z0, x1, z1, 0.0f, "Asphalt", kAsphalt, "asphalt");
    // Centre lines, one per street stretch between crossings (dashes are the renderer's texture).
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j < nz; ++j) {
            CityBox& m = Slab(c, "CentreLine_NS_" + Num(i) + "_" + Num(j), "lane_marking", c.StreetX(i) - 0.075f,
                              c.BlockMinZ(j), c.StreetX(i) + 0.075f, c.BlockMaxZ(j), 0.0f, 0.005f);
            m.colour = kPaint;
            m.material = "road_paint_dashed";
        }
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i < nx; ++i) {
            CityBox& m = Slab(c, "CentreLine_EW_" + Num(i) + "_" + Num(j), "lane_marking", c.BlockMinX(i),
                              c.StreetZ(j) - 0.075f, c.BlockMaxX(i), c.StreetZ(j) + 0.075f, 0.0f, 0.005f);
            m.colour = kPaint;
            m.material = "road_paint_dashed";
        }
    // Pavement rings: four strips per block, the kerb being their street-side face.
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            std::string b = Num(i) + "_" + Num(j);
            float bx0 = c.BlockMinX(i), bx1 = c.BlockMaxX(i), bz0 = c.BlockMinZ(j), bz1 = c.BlockMaxZ(j);
            Ground(c, "Pavement_S_" + b, "pavement", bx0, bz0, bx1, bz0 + c.pave, c.kerb, "Asphalt", kPavement, "paving");
            Ground(c, "Pavement_N_" + b, "pavement", bx0, bz1 - c.pave, bx1, bz1, c.kerb, "Asphalt", kPavement, "paving");
            Ground(c, "Pavement_W_" + b, "pavement", bx0, bz0, bx0 + c.pave, bz1, c.kerb, "Asphalt", kPavement, "paving");
            Ground(c, "Pavement_E_" + b, "pavement", bx1 - c.pave, bz0, bx1, bz1, c.kerb, "Asphalt", kPavement, "paving");
            // The kerb stones: a lighter band on the street edge, part of the pavement's height.
            const float k = 0.2f;
            Slab(c, "Kerb_S_" + b, "kerb", bx0, bz0, bx1, bz0 + k, c.kerb - 0.01f, c.kerb + 0.005f).colour = kKerb;
            Slab(c, "Kerb_N_" + b, "kerb", bx0, bz1 - k, bx1, bz1, c.kerb - 0.01f, c.kerb + 0.005f).colour = kKerb;
            Slab(c, "Kerb_W_" + b, "kerb", bx0, bz0, bx0 + k, bz1, c.kerb - 0.01f, c.kerb + 0.005f).colour = kKerb;
            Slab(c, "Kerb_E_" + b, "kerb", bx1 - k, bz0, bx1, bz1, c.kerb - 0.01f, c.kerb + 0.005f).colour = kKerb;
        }
    // Crossings: a zebra across each street stretch near both of its ends, with a dropped kerb
    // (a short ramp from road to pavement) at each side.
    const float crossW = 3.0f, rampLen = 0.9f, inset = 2.5f;
    int n = 0;
    auto crossing = [&](bool alongX, float streetCentre, float at) {
        // alongX: the zebra runs along x (it crosses a north-south street).
        std::string id = Num(n++);
        float half = c.W * 0.5f;
        if (alongX) {
            float zA = at - crossW * 0.5f, zB = at + crossW * 0.5f;
            CityBox& z = Ground(c, "Crossing_" + id, "crossing", streetCentre - half + rampLen, zA,
                                streetCentre + half - rampLen, zB, 0.01f, "Asphalt", kPaint, "zebra");
            z.layer = "Terrain";
            for (int s = -1; s <= 1; s += 2) {
                float kerbX = streetCentre + s * half, inX = kerbX - s * rampLen;
                CityBox& r = Incline(c, "DroppedKerb_" + id + (s < 0 ? "_W" : "_E"), "kerb_ramp", {inX, 0.01f, at},
                                     {kerbX, c.kerb, at}, crossW, 0.2f);
                r.surface = r.tag = "Asphalt";
                r.colour = kKerb;
                r.material = "paving";
            }
        } else {
            float xA = at - crossW * 0.5f, xB = at + crossW * 0.5f;
            Ground(c, "Crossing_" + id, "crossing", xA, streetCentre - half + rampLen, xB, streetCentre + half - rampLen,
                   0.01f, "Asphalt", kPaint, "zebra");
            for (int s = -1; s <= 1; s += 2) {
                float kerbZ = streetCentre + s * half, inZ = kerbZ - s * rampLen;
                CityBox& r = Incline(c, "DroppedKerb_" + id + (s < 0 ? "_S" : "_N"), "kerb_ramp", {at, 0.01f, inZ},
                                     {at, c.kerb, kerbZ}, crossW, 0.2f);
                r.surface = r.tag = "Asphalt";
                r.colour = kKerb;
                r.material = "paving";
            }
        }
    };
    // Across every north-south street between horizontally neighbouring blocks (and on the
    // outer streets so the edge blocks are joined along their length too).
    for (int i = 1; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            crossing(true, c.StreetX(i), c.BlockMinZ(j) + inset);
            crossing(true, c.StreetX(i), c.BlockMaxZ(j) - inset);
        }
    for (int j = 1; j < nz; ++j)
        for (int i = 0; i < nx; ++i) {
            crossing(false, c.StreetZ(j), c.BlockMinX(i) + inset);
            crossing(false, c.StreetZ(j), c.BlockMaxX(i) - inset);
        }
    // The south street to the waterfront promenade.
    for (int i = 0; i < nx; ++i) crossing(false, c.StreetZ(0), (c.BlockMinX(i) + c.BlockMaxX(i)) * 0.5f);
}

// ---- blocks -----------------------------------------------------------------------------------

void Building(Ctx& c, const std::string& name, float x0, float z0, float x1, float z1, float height) {
    int pick = c.rng.Range(0, 8);
    CityBox& b = Slab(c, name, "building", x0, z0, x1, z1, c.kerb, c.kerb + height);
    b.tag = "Obstacles";  // walls block a hostile's sight
    b.layer = "Walls";
    b.colour = Jitter(c, kFacades[pick], 0.05f);
    b.material = kFacadeMaterials[c.rng.Range(0, 4)];
    b.floors = std::max(1, static_cast<int>(height / 3.2f));
}

void Lot(Ctx& c, int i, int j, const char* surface = "Asphalt") {
    std::string b = Num(i) + "_" + Num(j);
    bool grass = std::string(surface) == "Grass";
    Ground(c, "Lot_" + b, grass ? "park_lawn" : "lot", c.LotMinX(i), c.LotMinZ(j), c.LotMaxX(i), c.LotMaxZ(j), c.kerb,
           surface, grass ? kGrass : kPavement, grass ? "grass" : "paving");
}

void BuildingBlock(Ctx& c, int i, int j) {
    Lot(c, i, j);
    // Four lots, each with a building set back from the pavement; taller towards the north-east
    // (the downtown side), lower by the water.
    float lx0 = c.LotMinX(i), lz0 = c.LotMinZ(j), lx1 = c.LotMaxX(i), lz1 = c.LotMaxZ(j);
    float mx = (lx0 + lx1) * 0.5f, mz = (lz0 + lz1) * 0.5f;
    float downtown = 0.5f + 0.25f * (i + j);
    const float gap = 1.0f;
    const float xs[3] = {lx0, mx, lx1}, zs[3] = {lz0, mz, lz1};
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            float h = c.rng.Range(8.0f, 22.0f) * downtown;
            float x0 = xs[a] + (a == 0 ? 0.0f : gap), x1 = xs[a + 1] - (a == 0 ? gap : 0.0f);
            float z0 = zs[b] + (b == 0 ? 0.0f : gap), z1 = zs[b + 1] - (b == 0 ? gap : 0.0f);
            Building(c, "Building_" + Num(i) + "_" + Num(j) + "_" + Num(a * 2 + b), x0, z0, x1, z1, h);
        }
}

void Park(Ctx& c, int i, int j) {
    Lot(c, i, j, "Grass");
    float lx0 = c.LotMinX(i), lz0 = c.LotMinZ(j), lx1 = c.LotMaxX(i), lz1 = c.LotMaxZ(j);
    float mx = (lx0 + lx1) * 0.5f, mz = (lz0 + lz1) * 0.5f;
    // Two paths crossing the lawn, a hair above it.
    Ground(c, "ParkPath_EW", "park_path", lx0, mz - 1.25f, lx1, mz + 1.25f, c.kerb + 0.02f, "Asphalt", kPavement, "gravel");
    Ground(c, "ParkPath_NS", "park_path", mx - 1.25f, lz0, mx + 1.25f, lz1, c.kerb + 0.02f, "Asphalt", kPavement, "gravel");
    Vector3 fountain(mx, c.kerb, mz);
    CityBox& f = Slab(c, "ParkFountain", "obstacle", mx - 2, mz - 2, mx + 2, mz + 2, c.kerb, c.kerb + 0.6f);
    f.tag = "Obstacles";
    f.colour = kKerb;
    f.material = "stone";
    int t = 0;
    for (int q = 0; q < 4; ++q) {
        float qx0 = q % 2 == 0 ? lx0 + 2 : mx + 3, qx1 = q % 2 == 0 ? mx - 3 : lx1 - 2;
        float qz0 = q < 2 ? lz0 + 2 : mz + 3, qz1 = q < 2 ? mz - 3 : lz1 - 2;
        for (int k = 0; k < 4; ++k)
            Spot(c, "Tree_" + Num(t++), "tree", {c.rng.Range(qx0, qx1), c.kerb, c.rng.Range(qz0, qz1)}, c.rng.Range(0.0f, 360.0f));
    }
    for (int k = 0; k < 4; ++k) {
        float yaw = 90.0f * k;
        Vector3 at = fountain + Quaternion::Euler(0, yaw, 0) * Vector3(0, 0.02f, 5.0f);
        Spot(c, "ParkBench_" + Num(k), "bench", at, yaw + 180.0f);
        Spot(c, "ParkBin_" + Num(k), "bin", at + Quaternion::Euler(0, yaw, 0) * Vector3(1.6f, 0, 0), yaw);
    }
}

void Plaza(Ctx& c, int i, int j) {
    Lot(c, i, j);
    c.city.boxes.back().kind = "plaza";
    float lx0 = c.LotMinX(i), lz0 = c.LotMinZ(j), lx1 = c.LotMaxX(i), lz1 = c.LotMaxZ(j);
    float mx = (lx0 + lx1) * 0.5f;
    const float ground = c.kerb;
    // A stage: a platform 2 m up, reached by a flight of ten 0.2 m stairs from the south.
    const float platH = 2.0f, platZ0 = lz1 - 12.0f, platZ1 = lz1 - 2.0f, platX0 = mx - 7.0f, platX1 = mx + 7.0f;
    CityBox& plat = Slab(c, "PlazaStage", "platform", platX0, platZ0, platX1, platZ1, ground, ground + platH);
    plat.walkable = true;
    plat.surface = plat.tag = "Asphalt";
    plat.layer = "Terrain";
    plat.colour = kKerb;
    plat.material = "stone";
    const int stairs = 10;
    const float tread = 0.35f, riser = platH / stairs;
    for (int s = 0; s < stairs; ++s) {
        float z1 = platZ0 - s * tread, z0 = z1 - tread;
        // Each stair rests on the plaza; its top is (s + 1) risers up counted from the top down.
        float top = ground + platH - s * riser;
        CityBox& st = Slab(c, "StageStair_" + Num(s), "stair", mx - 3.0f, z0, mx + 3.0f, z1, ground, top);
        st.walkable = true;
        st.surface = st.tag = "Asphalt";
        st.layer = "Terrain";
        st.colour = kKerb;
        st.material = "stone";
        st.rise = riser;
    }
    // A gentle ramp onto a low terrace east of the stage (0.75 m over 7.5 m: about 5.7 deg).
    const float terraceH = 0.75f;
    CityBox& ter = Slab(c, "PlazaTerrace", "platform", platX1, platZ0, lx1 - 1.0f, platZ1, ground, ground + terraceH);
    ter.walkable = true;
    ter.surface = ter.tag = "Asphalt";
    ter.layer = "Terrain";
    ter.colour = kKerb;
    ter.material = "stone";
    CityBox& ramp = Incline(c, "TerraceRamp", "ramp", {lx1 - 3.0f, ground, platZ0 - 7.5f}, {lx1 - 3.0f, ground + terraceH, platZ0},
                            3.0f, 0.4f);
    ramp.surface = ramp.tag = "Asphalt";
    ramp.colour = kKerb;
    ramp.material = "paving";
    // Single steps of every height a character's step probe handles, in a row on the west side.
    const float rises[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    for (int s = 0; s < 5; ++s) {
        float z0 = lz0 + 2.0f + s * 4.0f;
        CityBox& st = Slab(c, "PlazaStep_" + Num(s), "step", lx0 + 1.0f, z0, lx0 + 4.0f, z0 + 2.5f, ground, ground + rises[s]);
        st.walkable = true;
        st.surface = st.tag = "Asphalt";
        st.layer = "Terrain";
        st.colour = kKerb;
        st.material = "stone";
        st.rise = rises[s];
    }
    for (int k = 0; k < 4; ++k) {
        float x = mx - 9.0f + k * 6.0f;
        Spot(c, "PlazaBench_" + Num(k), "bench", {x, ground, lz0 + 3.0f}, 0.0f);
        Spot(c, "PlazaBin_" + Num(k), "bin", {x + 1.6f, ground, lz0 + 3.0f}, 0.0f);
    }
    Spot(c, "PlazaStageTop", "landmark", {mx, ground + platH, (platZ0 + platZ1) * 0.5f});
}

void StuntLot(Ctx& c, int i, int j) {
    Lot(c, i, j);
    float lx0 = c.LotMinX(i), lz0 = c.LotMinZ(j), lx1 = c.LotMaxX(i), lz1 = c.LotMaxZ(j);
    float x = (lx0 + lx1) * 0.5f;
    // A car's 5 m body needs the radius: on a tighter circle its bumpers dig into the track and the
    // pull at the bottom bottoms its springs out. 12 m takes the car from 14 to 28 m/s at the foot,
    // i.e. 15 to 60 m of full throttle from a standstill. The loop winds sideways by `shift` over
    // one turn so the way out clears the way in; with less room the car's tail catches the
    // climbing side on the way down.
    const float ground = c.kerb, R = 12.0f, width = 4.5f, thick = 0.3f, shift = 8.0f;
    const float pi = 3.14159265f;
    float x0 = x - 2.5f;  // the way in, clear of the motorcycle's spot; the way out is at x0 + shift
    float zc = lz0 + 14.0f;
    // Run-up, a loop-the-loop of 32 segments and the run-out: the rider's ground is tagged "Loop".
    CityBox& run = Incline(c, "StuntRunUp", "stunt_ramp", {x0, ground, lz0 + 1.0f}, {x0, ground + 0.01f, zc}, width, thick);
    run.tag = "Loop";
    run.surface = "Metal";
    run.colour = kMetal;
    run.material = "steel_plate";
    const int segs = 32;
    float seg = 2.0f * R * std::sin(pi / segs) + 0.05f;
    for (int k = 0; k < segs; ++k) {
        float phi = (k + 0.5f) * 2.0f * pi / segs;
        // A point on the circle (from the bottom, going forward then up) and the normal pointing
        // to the circle's centre.
        Vector3 centre(x0 + shift * (k + 0.5f) / segs, ground + R, zc);
        Vector3 on = centre + Vector3(0, -R * std::cos(phi), R * std::sin(phi));
        Vector3 normal(0, std::cos(phi), -std::sin(phi));
        CityBox b;
        b.name = "StuntLoop_" + Num(k);
        b.kind = "stunt_loop";
        b.size = {width, thick, seg};
        b.rotation = {-phi * kDeg, 0, 0};
        b.position = on - normal * (thick * 0.5f);
        b.slopeDeg = std::fmod(phi * kDeg, 360.0f);
        b.walkable = true;
        b.tag = "Loop";
        b.surface = "Metal";
        b.layer = "Terrain";
        b.colour = Color(0.85f, 0.3f, 0.15f);
        b.material = "steel_plate";
        c.city.boxes.push_back(b);
    }
    CityBox& out = Incline(c, "StuntRunOut", "stunt_ramp", {x0 + shift, ground + 0.01f, zc}, {x0 + shift, ground, lz1 - 1.0f},
                           width, thick);
    out.tag = "Loop";
    out.surface = "Metal";
    out.colour = kMetal;
    out.material = "steel_plate";
    // Two kicker ramps to jump over the cones.
    for (int k = 0; k < 2; ++k) {
        float kx = k == 0 ? lx0 + 4.0f : lx1 - 4.0f;
        CityBox& kick = Incline(c, "StuntKicker_" + Num(k), "stunt_ramp", {kx, ground, zc + 2.0f}, {kx, ground + 1.2f, zc + 7.0f},
                                3.0f, 0.3f);
        kick.tag = "Loop";
        kick.surface = "Metal";
        kick.colour = kMetal;
        kick.material = "steel_plate";
    }
    Spot(c, "StuntLoopTop", "landmark", {x0 + shift * 0.5f, ground + 2 * R, zc});
}

void Warehouse(Ctx& c, int i, int j) {
    Lot(c, i, j);
    float lx0 = c.LotMinX(i), lz0 = c.LotMinZ(j), lx1 = c.LotMaxX(i), lz1 = c.LotMaxZ(j);
    const float ground = c.kerb, wallH = 7.0f, t = 0.3f, doorW = 3.0f, doorH = 3.2f;
    float x0 = lx0 + 3.0f, x1 = lx1 - 1.0f, z0 = lz0 + 4.0f, z1 = lz1 - 4.0f;  // the door faces the east street
    float doorZ = (z0 + z1) * 0.5f;
    auto wall = [&](const std::string& name, float ax0, float az0, float ax1, float az1, float y0, float y1) {
        CityBox& w = Slab(c, name, "wall", ax0, az0, ax1, az1, y0, y1);
        w.tag = "Obstacles";
        w.layer = "Walls";
        w.colour = Color(0.55f, 0.58f, 0.6f);
        w.material = "corrugated_metal";
    };
    wall("Warehouse_WallW", x0, z0, x0 + t, z1, ground, ground + wallH);
    wall("Warehouse_WallS", x0, z0, x1, z0 + t, ground, ground + wallH);
    wall("Warehouse_WallN", x0, z1 - t, x1, z1, ground, ground + wallH);
    wall("Warehouse_WallE_S", x1 - t, z0, x1, doorZ - doorW * 0.5f, ground, ground + wallH);
    wall("Warehouse_WallE_N", x1 - t, doorZ + doorW * 0.5f, x1, z1, ground, ground + wallH);
    wall("Warehouse_Lintel", x1 - t, doorZ - doorW * 0.5f, x1, doorZ + doorW * 0.5f, ground + doorH, ground + wallH);
    wall("Warehouse_Roof", x0, z0, x1, z1, ground + wallH, ground + wallH + t);
    CityBox& floor = Ground(c, "Warehouse_Floor", "indoor_floor", x0 + t, z0 + t, x1 - t, z1 - t, ground + 0.02f, "Metal", kMetal,
                            "steel_plate");
    floor.tag = "Metal";
    // The indoor area: swaps the outdoor bed for the indoor one while the player is inside.
    CityBox& indoor = Slab(c, "Warehouse_IndoorArea", "indoor_area", x0 + t, z0 + t, x1 - t, z1 - t, ground, ground + wallH);
    indoor.trigger = true;
    indoor.layer = "Trigger";
    indoor.component = "IndoorManager";
    // A mezzanine along the west wall, up twelve metal stairs of 0.25 m.
    const float mezzH = 3.0f, mezzX1 = x0 + t + 5.0f;
    CityBox& mezz = Slab(c, "Warehouse_Mezzanine", "platform", x0 + t, z0 + t, mezzX1, z1 - t, ground + mezzH - 0.2f, ground + mezzH);
    mezz.walkable = true;
    mezz.surface = mezz.tag = "Metal";
    mezz.layer = "Terrain";
    mezz.colour = kMetal;
    mezz.material = "steel_grate";
    // The flight climbs west along the south wall. 2.5 m wide so that an agent of 0.5 m radius,
    // kept off both open sides, still has a lane on the baked mesh.
    const int treads = 12;
    const float treadRun = 0.3f, riser = 0.25f, stairZ0 = z0 + t + 0.2f, stairZ1 = stairZ0 + 2.5f;
    for (int s = 0; s < treads; ++s) {
        float sx1 = mezzX1 + (treads - s) * treadRun, sx0 = sx1 - treadRun;
        float top = ground + (s + 1) * riser;
        CityBox& st = Slab(c, "WarehouseStair_" + Num(s), "stair", sx0, stairZ0, sx1, stairZ1, top - 0.05f, top);
        st.walkable = true;
        st.surface = st.tag = "Metal";
        st.layer = "Terrain";
        st.colour = kMetal;
        st.material = "steel_grate";
        st.rise = riser;
    }
    // The thin treads are for the eye. Underfoot is an unseen incline along their front edges:
    // a capsule rides it up and down without catching on an edge, and the bake sees one slope
    // (about 40 deg) where 0.25 m risers on 0.3 m treads would read as a row of ledges.
    {
        const float nose0 = mezzX1 + treads * treadRun, noseTop = mezzX1 + treadRun;  // the first and the last front edge
        const float grade = (riser * (treads - 1)) / (nose0 - noseTop);
        const float floorTop = ground + 0.02f, lift = 0.01f;  // the incline's top just over the edges
        const float zc = (stairZ0 + stairZ1) * 0.5f;
        const float footX = nose0 + (ground + riser + lift - floorTop) / grade;
        const float headX = noseTop + lift / grade;  // where it meets the mezzanine's level
        CityBox& ramp = Incline(c, "WarehouseStairRamp", "stair_ramp", {footX, floorTop, zc}, {headX, ground + mezzH, zc},
                                stairZ1 - stairZ0, 0.3f);
        ramp.surface = ramp.tag = "Metal";
    }
    // The sliding two-leaf door: each leaf slides 2 m sideways when the player is within 5 m.
    float leafW = doorW * 0.5f;
    for (int leaf = 0; leaf < 2; ++leaf) {
        float za = leaf == 0 ? doorZ - leafW : doorZ, zb = za + leafW;
        CityBox& d = Slab(c, leaf == 0 ? "LeftDoor" : "RightDoor", "door_leaf", x1 - t * 0.5f - 0.05f, za, x1 - t * 0.5f + 0.05f,
                          zb, ground, ground + doorH);
        d.tag = "Obstacles";
        d.layer = "Walls";
        d.colour = Color(0.75f, 0.76f, 0.78f);
        d.material = "brushed_steel";
    }
    Spot(c, "WarehouseDoor", "door", {x1, ground, doorZ}, 90.0f, "SciFiDoor");
    // Stepping up to the door shows a message.
    CityBox& msg = Slab(c, "Warehouse_MessageArea", "message_area", x1, doorZ - 3.0f, x1 + 3.5f, doorZ + 3.0f, ground, ground + 2.5f);
    msg.trigger = true;
    msg.layer = "Trigger";
    msg.component = "UIMenssengerTrigger";
    Spot(c, "WarehouseInside", "landmark", {(x0 + x1) * 0.5f + 2.0f, ground + 0.02f, doorZ});
    Spot(c, "WarehouseMezzanine", "landmark", {x0 + t + 2.5f, ground + mezzH, doorZ});
    // Crates stacked inside as cover.
    for (int k = 0; k < 3; ++k) {
        float cx = x1 - 6.0f - k * 2.5f, cz = z0 + 2.5f;
        CityBox& o = Slab(c, "Warehouse_Pallet_" + Num(k), "obstacle", cx - 0.6f, cz - 0.6f, cx + 0.6f, cz + 0.6f, ground + 0.02f, ground + 1.3f);
        o.tag = "Obstacles";
        o.colour = Color(0.6f, 0.45f, 0.28f);
        o.material = "crate_wood";
    }
}

// ---- waterfront -------------------------------------------------------------------------------

void Waterfront(Ctx& c, int nx) {
    float x0 = -c.W * 0.5f, x1 = nx * c.P + c.W * 0.5f;
    float zKerb = -c.W * 0.5f, zEdge = zKerb - 8.0f;
    Ground(c, "Promenade", "pavement", x0, zEdge, x1, zKerb, c.kerb, "Asphalt", kPavement, "paving");
    Slab(c, "Kerb_Promenade", "kerb", x0, zKerb - 0.2f, x1, zKerb, c.kerb - 0.01f, c.kerb + 0.005f).colour = kKerb;
    // A railing with gaps (so a careless run can still end in the water).
    for (int k = 0; k < 8; ++k) {
        float a = x0 + k * (x1 - x0) / 8.0f + 1.0f, b = a + (x1 - x0) / 8.0f - 4.0f;
        CityBox& r = Slab(c, "Railing_" + Num(k), "railing", a, zEdge + 0.05f, b, zEdge + 0.15f, c.kerb, c.kerb + 1.0f);
        r.tag = "Obstacles";
        r.colour = kMetal;
        r.material = "painted_steel";
    }
    // The embankment: 50 deg from the promenade's edge down to the water, too steep to stand on.
    const float waterTop = -2.0f, bankDeg = 50.0f;
    float drop = c.kerb - (waterTop - 0.5f);
    float run = drop / std::tan(bankDeg / kDeg);
    CityBox& bank = Incline(c, "Embankment", "slope", {(x0 + x1) * 0.5f, waterTop - 0.5f, zEdge - run},
                            {(x0 + x1) * 0.5f, c.kerb, zEdge}, x1 - x0, 0.6f);
    bank.surface = "";
    bank.colour = Color(0.5f, 0.48f, 0.44f);
    bank.material = "rough_stone";
    // The water: a trigger volume whose touch kills.
    CityBox& water = Slab(c, "Water", "water", x0 - 60.0f, zEdge - run - 80.0f, x1 + 60.0f, zEdge - run, waterTop - 3.0f, waterTop);
    water.tag = "DeadZone";
    water.layer = "Water";
    water.trigger = true;
    water.colour = Color(0.16f, 0.36f, 0.5f, 0.85f);
    water.material = "water";
    Spot(c, "PierEnd", "landmark", {(x0 + x1) * 0.5f, c.kerb, zEdge + 1.0f});
}

// ---- furniture --------------------------------------------------------------------------------

void Furniture(Ctx& c, int nx, int nz) {
    int lamps = 0, bins = 0, obstacles = 0, cars = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            float bx0 = c.BlockMinX(i), bx1 = c.BlockMaxX(i), bz0 = c.BlockMinZ(j), bz1 = c.BlockMaxZ(j);
            // Lamps along every pavement, 0.6 m in from the kerb, about every 12 m.
            for (float x = bx0 + 6.0f; x < bx1 - 3.0f; x += 12.0f) {
                Spot(c, "Lamp_" + Num(lamps++), "lamp", {x, c.kerb, bz0 + 0.6f}, 180.0f);
                Spot(c, "Lamp_" + Num(lamps++), "lamp", {x, c.kerb, bz1 - 0.6f}, 0.0f);
            }
            for (float z = bz0 + 6.0f; z < bz1 - 3.0f; z += 12.0f) {
                Spot(c, "Lamp_" + Num(lamps++), "lamp", {bx0 + 0.6f, c.kerb, z}, 270.0f);
                Spot(c, "Lamp_" + Num(lamps++), "lamp", {bx1 - 0.6f, c.kerb, z}, 90.0f);
            }
            Spot(c, "Bin_" + Num(bins++), "bin", {bx0 + 1.2f, c.kerb, bz0 + 1.2f});
            Spot(c, "Bin_" + Num(bins++), "bin", {bx1 - 1.2f, c.kerb, bz1 - 1.2f});
            // Dumpsters and planters on the pavements: cover to hide behind.
            for (int k = 0; k < 2; ++k) {
                bool dumpster = c.rng.Value() < 0.5f;
                float along = c.rng.Range(bx0 + 8.0f, bx1 - 8.0f);
                float z = k == 0 ? bz0 + c.pave - 1.0f : bz1 - c.pave + 1.0f;
                float hx = dumpster ? 0.9f : 0.6f, hz = dumpster ? 0.6f : 0.6f, h = dumpster ? 1.3f : 0.8f;
                CityBox& o = Slab(c, "Obstacle_" + Num(obstacles++), "obstacle", along - hx, z - hz, along + hx, z + hz, c.kerb,
                                  c.kerb + h);
                o.tag = "Obstacles";
                o.colour = dumpster ? Color(0.2f, 0.42f, 0.3f) : Color(0.55f, 0.5f, 0.45f);
                o.material = dumpster ? "dumpster" : "planter";
            }
        }
    // Parked cars in the parking strips of the east-west streets, some gaps between.
    for (int j = 0; j <= nz; ++j)
        for (int i = 0; i < nx; ++i) {
            for (int side = -1; side <= 1; side += 2) {
                if ((j == 0 && side < 0)) continue;  // the promenade side has no parking
                float z = c.StreetZ(j) + side * (c.W * 0.5f - 1.25f);
                for (float x = c.BlockMinX(i) + 7.0f; x < c.BlockMaxX(i) - 6.0f; x += 6.5f)
                    if (c.rng.Value() < 0.45f)
                        Spot(c, "ParkedCar_" + Num(cars++), "parked_car", {x, 0.0f, z}, side < 0 ? 90.0f : 270.0f,
                             c.rng.Value() < 0.5f ? "sedan" : "hatchback");
            }
        }
    // Road works on one stretch: a row of cones and two barriers.
    float wx = c.StreetX(2), wz0 = c.BlockMinZ(2) + 8.0f;
    for (int k = 0; k < 6; ++k) Spot(c, "Cone_" + Num(k), "cone", {wx + 1.2f, 0.0f, wz0 + k * 2.0f});
    Spot(c, "RoadworkBarrier_0", "barrier", {wx + 2.5f, 0.0f, wz0 - 1.5f}, 90.0f, "concrete_barrier");
    Spot(c, "RoadworkBarrier_1", "barrier", {wx + 2.5f, 0.0f, wz0 + 12.5f}, 90.0f, "concrete_barrier");
}

// ---- routes and spots -------------------------------------------------------------------------

// A loop along the right-hand lane around the rectangle of crossings (i0, j0)-(i1, j1),
// clockwise seen from above, with a point at every crossing passed.
CityRoute TrafficLoop(Ctx& c, const std::string& name, int i0, int j0, int i1, int j1) {
    std::vector<Vector3> centre;
    for (int j = j0; j < j1; ++j) centre.push_back({c.StreetX(i0), 0, c.StreetZ(j)});   // north along the west side
    for (int i = i0; i < i1; ++i) centre.push_back({c.StreetX(i), 0, c.StreetZ(j1)});   // east along the north side
    for (int j = j1; j > j0; --j) centre.push_back({c.StreetX(i1), 0, c.StreetZ(j)});   // south along the east side
    for (int i = i1; i > i0; --i) centre.push_back({c.StreetX(i), 0, c.StreetZ(j0)});   // west along the south side
    CityRoute r;
    r.name = name;
    r.kind = "traffic_loop";
    size_t n = centre.size();
    for (size_t k = 0; k < n; ++k) {
        Vector3 prev = centre[(k + n - 1) % n], here = centre[k], next = centre[(k + 1) % n];
        Vector3 dIn = (here - prev).normalized(), dOut = (next - here).normalized();
        // The right-hand side of travel (y up): (dz, 0, -dx).
        Vector3 rIn(dIn.z, 0, -dIn.x), rOut(dOut.z, 0, -dOut.x);
        Vector3 offset = (rIn - rOut).sqrMagnitude() < 1e-6f ? rIn * c.city.laneOffset : (rIn + rOut) * c.city.laneOffset;
        r.points.push_back(here + offset);
    }
    return r;
}

void Routes(Ctx& c, int nx, int nz) {
    c.city.routes.push_back(TrafficLoop(c, "TrafficLoop_Outer", 0, 0, nx, nz));
    c.city.routes.push_back(TrafficLoop(c, "TrafficLoop_West", 0, 0, 2, nz));
    c.city.routes.push_back(TrafficLoop(c, "TrafficLoop_East", 2, 1, nx, nz));
    c.city.routes.push_back(TrafficLoop(c, "TrafficLoop_Centre", 1, 1, 3, 2));
}

// The middle of a pavement strip of block (i, j), side 0 south, 1 north, 2 west, 3 east.
Vector3 PavementPoint(Ctx& c, int i, int j, int side, float along) {
    float bx0 = c.BlockMinX(i), bx1 = c.BlockMaxX(i), bz0 = c.BlockMinZ(j), bz1 = c.BlockMaxZ(j);
    float h = c.pave * 0.5f;
    switch (side) {
        case 0: return {bx0 + (bx1 - bx0) * along, c.kerb, bz0 + h};
        case 1: return {bx0 + (bx1 - bx0) * along, c.kerb, bz1 - h};
        case 2: return {bx0 + h, c.kerb, bz0 + (bz1 - bz0) * along};
        default: return {bx1 - h, c.kerb, bz0 + (bz1 - bz0) * along};
    }
}

void Spots(Ctx& c, int nx, int nz) {
    Spot(c, "PlayerStart", "spawn_player", PavementPoint(c, 1, 0, 0, 0.5f), 0.0f);
    int h = 0, p = 0, z = 0;
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < nz; ++j) {
            for (int k = 0; k < 2; ++k)
                Spot(c, "Citizen_" + Num(z++), "spawn_citizen", PavementPoint(c, i, j, c.rng.Range(0, 4), c.rng.Range(0.15f, 0.85f)),
                     c.rng.Range(0.0f, 360.0f));
            if ((i + j) % 2 == 1)
                Spot(c, "Hostile_" + Num(h++), "spawn_hostile", PavementPoint(c, i, j, c.rng.Range(0, 4), c.rng.Range(0.2f, 0.8f)),
                     c.rng.Range(0.0f, 360.0f));
        }
    // Police gather around the east block by the water (the station).
    for (int k = 0; k < 5; ++k)
        Spot(c, "Police_" + Num(p++), "spawn_police", PavementPoint(c, nx - 1, 0, k % 4, 0.3f + 0.1f * k), 180.0f);
    const CitySpot* stage = nullptr;
    for (const CitySpot& s : c.city.spots)
        if (s.name == "PlazaStageTop") stage = &s;
    Vector3 stageAt = stage ? stage->position : Vector3(2.5f * c.P, c.kerb, 1.5f * c.P);
    for (int k = 0; k < 3; ++k)
        Spot(c, "Attacker_" + Num(k), "spawn_attacker", stageAt + Vector3(-4.0f + 4.0f * k, 0, -1.0f), 180.0f, "Main SH");
    Spot(c, "Hostile_" + Num(h++), "spawn_hostile", stageAt + Vector3(5.0f, 0, 0), 180.0f);
    // Citizens strolling in the park.
    for (int k = 0; k < 4; ++k)
        Spot(c, "Citizen_" + Num(z++), "spawn_citizen",
             {c.rng.Range(c.LotMinX(1) + 2, c.LotMaxX(1) - 2), c.kerb, c.rng.Range(c.LotMinZ(1) + 2, c.LotMaxZ(1) - 2)},
             c.rng.Range(0.0f, 360.0f));

    // The objective chain winds through the city: park, plaza stage, warehouse, its mezzanine,
    // the stunt loop, the waterfront, downtown corners and back to the plaza.
    auto at = [&](const char* name, Vector3 fallback) {
        for (const CitySpot& s : c.city.spots)
            if (s.name == name) return s.position;
        return fallback;
    };
    const Vector3 chain[] = {
        PavementPoint(c, 1, 0, 1, 0.5f),
        {(c.LotMinX(1) + c.LotMaxX(1)) * 0.5f + 4.0f, c.kerb + 0.02f, (c.LotMinZ(1) + c.LotMaxZ(1)) * 0.5f},
        at("WarehouseInside", {}),
        at("WarehouseMezzanine", {}),
        at("PierEnd", {}),
        PavementPoint(c, nx - 1, 0, 3, 0.5f),
        PavementPoint(c, nx - 1, nz - 1, 0, 0.5f),  // at the stunt loop's run-up
        PavementPoint(c, nx - 1, nz - 1, 1, 0.8f),
        PavementPoint(c, 0, nz - 1, 1, 0.2f),
        at("PlazaStageTop", {}),
    };
    int order = 0;
    for (const Vector3& v : chain) {
        CitySpot& s = Spot(c, "Objective_" + Num(order), "objective", v, 0.0f, order % 2 == 0 ? "Animation" : "SetToAnimation");
        s.order = order++;
    }
    // Weapons lying about, ammunition boxes, breakable props, activity points, vehicles.
    const char* guns[] = {"pistol", "machine_pistol", "assault_rifle", "sniper", "shotgun"};
    for (int k = 0; k < 8; ++k)
        Spot(c, "Pickup_" + Num(k), "pickup_weapon", PavementPoint(c, k % nx, (k / nx) % nz, (k * 3) % 4, 0.4f + 0.05f * k), 0.0f,
             guns[k % 5]);
    for (int k = 0; k < 8; ++k)
        Spot(c, "AmmoBox_" + Num(k), "ammo_box", PavementPoint(c, (k + 1) % nx, (k + 2) % nz, (k * 5 + 1) % 4, 0.7f - 0.04f * k), 0.0f,
             guns[(k + 2) % 5]);
    const char* props[] = {"crate", "barrel", "glass_panel", "concrete_barrier"};
    for (int k = 0; k < 16; ++k)
        Spot(c, "Destructible_" + Num(k), "destructible", PavementPoint(c, k % nx, (k / 2) % nz, (k + 2) % 4, 0.25f + 0.03f * k),
             c.rng.Range(0.0f, 360.0f), props[k % 4]);
    for (int k = 0; k < 5; ++k) {
        Vector3 v = PavementPoint(c, (k * 3 + 1) % nx, (k * 2) % nz, k % 4, 0.6f);
        Spot(c, "Activity_" + Num(k), "activity", v, 0.0f, "OnReachActivity");
        CityBox& vol = Slab(c, "ActivityArea_" + Num(k), "activity_area", v.x - 1.5f, v.z - 1.5f, v.x + 1.5f, v.z + 1.5f, v.y, v.y + 2.5f);
        vol.trigger = true;
        vol.layer = "Trigger";
        vol.component = "OnReachActivity";
    }
    Spot(c, "PlayerCar", "vehicle_car", {c.StreetX(1) + c.city.laneOffset, 0.0f, c.StreetZ(0) + 10.0f}, 180.0f, "car");
    Spot(c, "PlayerMotorcycle", "vehicle_motorcycle", {c.LotMinX(nx - 1) + 3.0f, c.kerb, c.LotMinZ(nz - 1) + 3.0f}, 0.0f, "motorcycle");
}

}  // namespace

CityLayout CityGenerator::Generate(uint32_t seed) {
    CityLayout city;
    city.seed = seed;
    city.blocksX = 4;
    city.blocksZ = 3;
    city.blockSize = 38.0f;
    city.streetWidth = 12.0f;
    city.pavementWidth = 4.0f;
    city.kerbHeight = 0.15f;
    city.laneOffset = 1.75f;
    Ctx c{city, engine::RandomStream(seed), city.blockSize + city.streetWidth, city.streetWidth, city.pavementWidth,
          city.kerbHeight};
    Streets(c, city.blocksX, city.blocksZ);
    for (int i = 0; i < city.blocksX; ++i)
        for (int j = 0; j < city.blocksZ; ++j) {
            if (i == 0 && j == 0) Warehouse(c, i, j);
            else if (i == 1 && j == 1) Park(c, i, j);
            else if (i == 2 && j == 1) Plaza(c, i, j);
            else if (i == 3 && j == 2) StuntLot(c, i, j);
            else BuildingBlock(c, i, j);
        }
    Waterfront(c, city.blocksX);
    Furniture(c, city.blocksX, city.blocksZ);
    Routes(c, city.blocksX, city.blocksZ);
    Spots(c, city.blocksX, city.blocksZ);
    return city;
}

}  // namespace tools
