// The city's merged static geometry.
//
// Sections:
//   helpers      slots, box emission with hidden faces left out
//   ground       road markings, zebra crossings, ground slabs, railings, obstacles
//   buildings    facades with windows by style, cornices, parapets, roof plant
//   surroundings the ground apron around the level, the far shore and the skyline behind it
#include "tools/citymesh/CityGeometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/RandomStream.h"
#include "tools/citymesh/CityMaterials.h"

namespace tools {
namespace {
using engine::Color;
using engine::Quaternion;
using engine::Vector3;
using M = CityMaterials;

// Clamps only the upper end at 1 and leaves alpha alone, so factors below 1 darken without
// changing transparency.
Color Scale(const Color& c, float k) { return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a}; }
// Linear blend including alpha: t = 0 gives a, t = 1 gives b. t is not clamped, so callers keep it
// within that range.
Color Mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Quaternion RotationOf(const CityBox& b) { return Quaternion::Euler(b.rotation.x, b.rotation.y, b.rotation.z); }
// The squared length is compared, so 1e-8 means a rotation vector shorter than 0.0001 counts as
// none.
bool Rotated(const CityBox& b) { return b.rotation.sqrMagnitude() > 1e-8f; }

// ---- ground -----------------------------------------------------------------------------------

// A box as the eye sees it: the bottom of anything resting on the ground is never visible.
void SolidBox(GeoMesh& m, int slot, const CityBox& b, const Color& c) {
    unsigned faces = GeoMesh::kAll;
    // For an unrotated box, centre minus half height is its real underside: centre y 0.5 and
    // height 1 give 0, so the face is dropped. The sum does not hold for a tilted box, which
    // therefore keeps all its faces, as does one raised 0.2 m or more.
    if (!Rotated(b) && b.position.y - b.size.y * 0.5f < 0.2f) faces &= ~GeoMesh::kNegY;
    m.Box(slot, b.position, b.size * 0.5f, RotationOf(b), c, faces);
}

// Paints a whole street stretch from one box. The box supplies only the centre line, the length
// (its longer side) and the height; its width is ignored, since the edge and stop lines lie metres
// outside it. Everything sits 2 mm above the box's top to avoid sharing a plane with it.
void LaneMarking(GeoMesh& m, const CityBox& b) {
    bool alongX = b.size.x > b.size.z;
    float len = alongX ? b.size.x : b.size.z, y = b.position.y + b.size.y * 0.5f + 0.002f;
    Vector3 dir = alongX ? Vector3::right() : Vector3::forward(), side = alongX ? Vector3::forward() : Vector3::right();
    Vector3 start = b.position - dir * (len * 0.5f);
    start.y = y;
    const float dash = 3.0f, gap = 3.0f, hw = 0.075f;
    // Dashes centred in the stretch so both ends look alike.
    int count = static_cast<int>((len + gap) / (dash + gap));
    // There is one gap fewer than dashes. A 40 m stretch gives 43 / 6, cut to 7 dashes, using 21 +
    // 18 = 39 m and leaving a lead of 0.5 m at each end. Below 3 m the count is 0 and no dash is
    // drawn.
    float used = count * dash + (count - 1) * gap, lead = (len - used) * 0.5f;
    for (int k = 0; k < count; ++k) {
        Vector3 a = start + dir * (lead + k * (dash + gap)), e = a + dir * dash;
        m.Quad(M::Paint, a - side * hw, a + side * hw, e + side * hw, e - side * hw, Vector3::up(), b.colour);
    }
    // Solid lane edges between the running lanes and the parking strips.
    // (They stop short of the zebras near both ends of the stretch.)
    const float clear = 4.6f;
    // Both ends lose 4.6 m, so the stretch has to be longer than 9.2 m for a line to run forwards.
    for (float s : {-3.5f, 3.5f}) {
        Vector3 a = start + side * s + dir * clear, e = start + side * s + dir * (len - clear);
        m.Quad(M::Paint, a - side * 0.06f, a + side * 0.06f, e + side * 0.06f, e - side * 0.06f, Vector3::up(),
               Scale(b.colour, 0.92f));
    }
    // Stop lines before the zebras at both ends, on the incoming lane's side.
    for (int end = 0; end < 2; ++end) {
        // The line's centre lies 4.9 m from the end and it is 0.4 m deep, so it covers 4.7 to 5.1
        // m. Sideways it runs from 0.15 to 3.4 m off the centre line, stopping just inside the
        // lane edge at 3.5 m.
        Vector3 at = start + dir * (end == 0 ? clear + 0.3f : len - clear - 0.3f);
        float s = end == 0 ? -1.0f : 1.0f;  // the lane that arrives at this end
        Vector3 a = at + side * (0.15f * s), e = at + side * (3.4f * s);
        m.Quad(M::Paint, a - dir * 0.2f, a + dir * 0.2f, e + dir * 0.2f, e - dir * 0.2f, Vector3::up(), b.colour);
    }
}

// Covers the crossing's whole top with alternating quads, asphalt ones included, so the gaps need
// the road's colour handed in to blend with the street around them.
void Zebra(GeoMesh& m, const CityBox& b, const Color& asphalt) {
    bool alongX = b.size.x > b.size.z;  // the zebra crosses the street along its long side
    float len = alongX ? b.size.x : b.size.z, wid = alongX ? b.size.z : b.size.x;
    Vector3 dir = alongX ? Vector3::right() : Vector3::forward(), side = alongX ? Vector3::forward() : Vector3::right();
    float y = b.position.y + b.size.y * 0.5f;
    Vector3 c(b.position.x, y, b.position.z);
    const float stripe = 0.5f;
    // The stripe count is rounded down and the stripes are then stretched to fill the length: 7.3
    // m gives 14 stripes of about 0.52 m. At least one stripe remains, which keeps the division
    // below valid.
    int n = std::max(1, static_cast<int>(len / stripe));
    float step = len / n;
    for (int k = 0; k < n; ++k) {
        Vector3 a = c + dir * (-len * 0.5f + k * step), e = a + dir * step;
        // Even stripes are asphalt, so the first one is never painted; with an odd count the last
        // one is not either.
        bool paint = k % 2 == 1;
        Vector3 hs = side * (wid * 0.5f);
        m.Quad(paint ? M::Paint : M::Asphalt, a - hs, a + hs, e + hs, e - hs, Vector3::up(), paint ? b.colour : asphalt);
    }
}

// Handles railings that run along x only: the box's depth and rotation are not read, just its
// centre z.
void Railing(GeoMesh& m, const CityBox& b) {
    float x0 = b.position.x - b.size.x * 0.5f, x1 = b.position.x + b.size.x * 0.5f, z = b.position.z;
    float y0 = b.position.y - b.size.y * 0.5f, y1 = b.position.y + b.size.y * 0.5f;
    // Two posts is the minimum, because the spacing divides by posts - 1. A 9 m railing gets 4 + 1
    // = 5 posts, 2.25 m apart, with one exactly at each end.
    int posts = std::max(2, static_cast<int>((x1 - x0) / 2.0f) + 1);
    for (int k = 0; k < posts; ++k) {
        float x = x0 + (x1 - x0) * k / (posts - 1);
        m.AxisBox(M::Metal, {x - 0.04f, y0, z - 0.04f}, {x + 0.04f, y1, z + 0.04f}, b.colour, GeoMesh::kAll & ~GeoMesh::kNegY);
    }
    // The handrail's top is flush with the box's top, so the railing is as high as the layout
    // says; the thin middle rail is measured from the foot instead.
    m.AxisBox(M::Metal, {x0, y1 - 0.06f, z - 0.05f}, {x1, y1, z + 0.05f}, b.colour);
    m.AxisBox(M::Metal, {x0, y0 + 0.45f, z - 0.02f}, {x1, y0 + 0.5f, z + 0.02f}, b.colour);
}

// Chooses a shape by the box's material, with pallets as the fallback for any other name. Shapes
// are built axis-aligned from centre and half size. Only the planter draws from the random stream,
// so adding or removing one changes the look of everything built after it.
void Obstacle(GeoMesh& m, const CityBox& b, engine::RandomStream& rng) {
    Vector3 h = b.size * 0.5f, c = b.position;
    if (b.material == "dumpster") {
        // The body is 0.08 m shorter at top and bottom. The lid fills the upper gap and overlaps
        // the body by another 0.08 m; the four 0.1 m feet below fill the lower one.
        m.Box(M::Metal, c, {h.x, h.y - 0.08f, h.z}, Quaternion::identity(), b.colour, GeoMesh::kAll & ~GeoMesh::kNegY);
        m.AxisBox(M::Metal, {c.x - h.x - 0.03f, c.y + h.y - 0.16f, c.z - h.z - 0.03f},
                  {c.x + h.x + 0.03f, c.y + h.y, c.z + h.z + 0.03f}, Scale(b.colour, 0.6f));
        for (float sx : {-1.0f, 1.0f})
            for (float sz : {-1.0f, 1.0f})
                m.Cylinder(M::Metal, {c.x + sx * (h.x - 0.15f), c.y - h.y, c.z + sz * (h.z - 0.15f)}, 0.1f, 0.08f, 0.08f,
                           Color(0.1f, 0.1f, 0.1f), 6);
    } else if (b.material == "planter") {
        m.Box(M::Paving, c, h, Quaternion::identity(), b.colour, GeoMesh::kAll & ~GeoMesh::kNegY);
        Vector3 top = c + Vector3(0, h.y, 0);
        m.AxisBox(M::Grass, top + Vector3(-h.x + 0.08f, -0.02f, -h.z + 0.08f), top + Vector3(h.x - 0.08f, 0.0f, h.z - 0.08f),
                  Color(0.3f, 0.24f, 0.16f), GeoMesh::kPosY);
        m.Blob(M::Grass, top + Vector3(0, 0.35f, 0), {h.x * 0.85f, 0.5f, h.z * 0.85f},
               Color(0.25f + rng.Range(0.0f, 0.08f), 0.45f + rng.Range(0.0f, 0.1f), 0.2f), 3, 7, rng.Range(0, 1000), 0.15f);
    } else if (b.material == "stone") {  // the park fountain: a basin with water and a spout
        m.Box(M::Paving, c, h, Quaternion::identity(), b.colour, GeoMesh::kAll & ~GeoMesh::kNegY);
        // The 3 mm lift keeps the water from sharing a plane with the basin's top face, which is
        // drawn in full beneath it.
        Vector3 top = c + Vector3(0, h.y + 0.003f, 0);
        m.AxisBox(M::Water, top + Vector3(-h.x + 0.3f, -0.01f, -h.z + 0.3f), top + Vector3(h.x - 0.3f, 0, h.z - 0.3f),
                  Color(0.2f, 0.42f, 0.55f, 0.8f), GeoMesh::kPosY);
        m.Cylinder(M::Paving, c + Vector3(0, h.y, 0), 1.1f, 0.35f, 0.2f, b.colour, 10);
        m.Cylinder(M::Paving, c + Vector3(0, h.y + 1.1f, 0), 0.12f, 0.7f, 0.7f, b.colour, 12);
    } else {
        // Wooden pallets with crates: a slatted look from a darker base and a lighter load.
        m.Box(M::Plaster, c - Vector3(0, h.y - 0.07f, 0), {h.x, 0.07f, h.z}, Quaternion::identity(), Scale(b.colour, 0.8f),
              GeoMesh::kAll & ~GeoMesh::kNegY);
        // Base and load together fill the box's height exactly: the base takes the lowest 0.14 m,
        // and moving the load's centre up 0.07 m while cutting its half height by 0.07 m starts it
        // right there.
        m.Box(M::Plaster, c + Vector3(0, 0.07f, 0), {h.x - 0.05f, h.y - 0.07f, h.z - 0.05f}, Quaternion::identity(), b.colour,
              GeoMesh::kAll & ~GeoMesh::kNegY);
    }
}

// ---- buildings --------------------------------------------------------------------------------

enum class Style { Punched, Strip, Curtain };

// Shop awnings: from kAwningTop above the ground floor at the wall, kAwningOut out from it and
// kAwningDrop lower at the front edge, with a valance hanging kAwningValance below that; they
// stop kAwningInset short of each corner.
constexpr float kAwningTop = 2.95f, kAwningOut = 0.9f, kAwningDrop = 0.35f, kAwningValance = 0.21f, kAwningInset = 0.3f;

// origin has y = 0 whatever the building's base is, so users add absolute heights such as mn.y +
// 2.95, not heights above the base.
struct Side {
    Vector3 origin, along, n;
    float length;
};

// The four faces of a building box: start corner at ground level, direction along the face,
// outward normal, length.
std::array<Side, 4> SidesOf(const Vector3& mn, const Vector3& mx) {
    // The order is south (-z), north (+z), west (-x), east (+x), and Awnings names its boxes by
    // the same index. Each direction is chosen so that up cross along gives the outward normal;
    // one corner order for a quad therefore faces outwards on all four sides.
    return {{{{mn.x, 0, mn.z}, Vector3::right(), Vector3::back(), mx.x - mn.x},
             {{mx.x, 0, mx.z}, Vector3::left(), Vector3::forward(), mx.x - mn.x},
             {{mn.x, 0, mx.z}, Vector3::back(), Vector3::left(), mx.z - mn.z},
             {{mx.x, 0, mn.z}, Vector3::forward(), Vector3::right(), mx.z - mn.z}}};
}

// Draws flat quads in front of the wall instead of cutting a hole. The frame lies 2 cm out and the
// pane 4 cm out, so wall, frame and glass never share a plane; the frame shows as a 9 cm rim
// because its quad is larger. With framed false the frame colour is unused.
void Window(GeoMesh& m, const Vector3& centre, const Vector3& along, const Vector3& n, float w, float h, const Color& glass,
            const Color& frame, bool framed) {
    Vector3 up = Vector3::up();
    auto quad = [&](int slot, float hw, float hh, float out, const Color& c) {
        Vector3 p = centre + n * out;
        m.Quad(slot, p - along * hw - up * hh, p - along * hw + up * hh, p + along * hw + up * hh, p + along * hw - up * hh, n, c);
    };
    if (framed) quad(M::Plaster, w * 0.5f + 0.09f, h * 0.5f + 0.09f, 0.02f, frame);
    quad(M::Glass, w * 0.5f, h * 0.5f, 0.04f, glass);
}

// Builds one building from its box, working from the shell up to the roof and then round the four
// faces. The box is taken as unrotated. The number of random draws depends on roof plant, style,
// floors and bays, so a change to any of them also alters the buildings after this one and the
// skyline.
void Building(GeoMesh& m, const CityBox& b, engine::RandomStream& rng) {
    const Vector3 mn = b.position - b.size * 0.5f, mx = b.position + b.size * 0.5f;
    const int slot = b.material == "facade_brick" ? M::Brick : M::Plaster;
    // Glass gives full curtain panes and concrete gives window strips; brick and every other
    // material fall through to single punched windows.
    const Style style = b.material == "facade_glass" ? Style::Curtain : b.material == "facade_concrete" ? Style::Strip : Style::Punched;
    const Color wall = b.colour, trim = Mix(wall, Color(0.92f, 0.9f, 0.86f), 0.55f), dark = Scale(wall, 0.62f);
    // Walls (the roof gets its own colour).
    m.Box(slot, b.position, b.size * 0.5f, Quaternion::identity(), wall, GeoMesh::kAll & ~(GeoMesh::kNegY | GeoMesh::kPosY));
    m.Quad(M::Plaster, {mn.x, mx.y, mn.z}, {mn.x, mx.y, mx.z}, {mx.x, mx.y, mx.z}, {mx.x, mx.y, mn.z}, Vector3::up(),
           Color(0.36f, 0.36f, 0.38f));
    // A floor count of 0 is treated as 1 so that the storey height can be divided out: 14 m with 4
    // floors gives 3.5 m each.
    const int floors = std::max(1, b.floors);
    const float height = b.size.y, floorH = height / floors;
    // A plinth and a band over the ground floor, a cornice on top, a parapet around the roof.
    m.AxisBox(M::Plaster, {mn.x - 0.08f, mn.y, mn.z - 0.08f}, {mx.x + 0.08f, mn.y + 0.45f, mx.z + 0.08f}, dark,
              GeoMesh::kAll & ~GeoMesh::kNegY);
    // With a single floor this band would end at the roof line and vanish inside the cornice, so
    // it is left out.
    if (floors > 1)
        m.AxisBox(M::Plaster, {mn.x - 0.1f, mn.y + floorH - 0.25f, mn.z - 0.1f}, {mx.x + 0.1f, mn.y + floorH, mx.z + 0.1f},
                  trim);
    // The top face can go: the parapet stands on it from 0.18 m outside the wall to 0.12 m inside,
    // and the roof quad starts at the wall line.
    m.AxisBox(M::Plaster, {mn.x - 0.18f, mx.y - 0.35f, mn.z - 0.18f}, {mx.x + 0.18f, mx.y, mx.z + 0.18f}, trim,
              GeoMesh::kAll & ~GeoMesh::kPosY);
    const float pt = 0.3f, ph = 0.7f;
    m.AxisBox(M::Plaster, {mn.x - 0.18f, mx.y, mn.z - 0.18f}, {mx.x + 0.18f, mx.y + ph, mn.z - 0.18f + pt}, trim);
    m.AxisBox(M::Plaster, {mn.x - 0.18f, mx.y, mx.z + 0.18f - pt}, {mx.x + 0.18f, mx.y + ph, mx.z + 0.18f}, trim);
    m.AxisBox(M::Plaster, {mn.x - 0.18f, mx.y, mn.z - 0.18f}, {mn.x - 0.18f + pt, mx.y + ph, mx.z + 0.18f}, trim);
    m.AxisBox(M::Plaster, {mx.x + 0.18f - pt, mx.y, mn.z - 0.18f}, {mx.x + 0.18f, mx.y + ph, mx.z + 0.18f}, trim);
    // Roof plant: air-conditioning boxes, sometimes a stair house or a water tank.
    int units = rng.Range(1, 4);
    for (int k = 0; k < units; ++k) {
        float w = rng.Range(1.2f, 2.4f), d = rng.Range(1.0f, 2.0f), h = rng.Range(0.8f, 1.6f);
        // Keeps each unit 1.5 m clear of the walls: with mn.x = 0 and w = 2 the centre starts at
        // 2.5 and the unit's edge at 1.5. The roof must be at least 5.4 m by 5 m for the largest
        // unit to fit.
        float x = rng.Range(mn.x + 1.5f + w * 0.5f, mx.x - 1.5f - w * 0.5f), z = rng.Range(mn.z + 1.5f + d * 0.5f, mx.z - 1.5f - d * 0.5f);
        m.AxisBox(M::Metal, {x - w * 0.5f, mx.y, z - d * 0.5f}, {x + w * 0.5f, mx.y + h, z + d * 0.5f}, Color(0.62f, 0.63f, 0.64f),
                  GeoMesh::kAll & ~GeoMesh::kNegY);
    }
    // The second draw happens only when the first fails, so about 35% of buildings get a tank,
    // half of the remaining 65% a stair house, and the rest neither. The tank's parts stack up: a
    // 1.6 m post, a 2.4 m drum, then the cone from 4.0 m.
    if (rng.Value() < 0.35f) {
        float x = mn.x + (mx.x - mn.x) * 0.3f, z = mn.z + (mx.z - mn.z) * 0.7f;
        m.Cylinder(M::Plaster, {x, mx.y, z}, 1.6f, 0.12f, 0.12f, Color(0.25f, 0.25f, 0.25f), 6);
        m.Cylinder(M::Plaster, {x, mx.y + 1.6f, z}, 2.4f, 1.3f, 1.3f, Color(0.48f, 0.34f, 0.22f), 12);
        m.Cylinder(M::Plaster, {x, mx.y + 4.0f, z}, 0.8f, 1.4f, 0.05f, Color(0.3f, 0.25f, 0.2f), 12, false);
    } else if (rng.Value() < 0.5f) {
        m.AxisBox(M::Plaster, {mx.x - 5.0f, mx.y, mx.z - 4.5f}, {mx.x - 2.0f, mx.y + 2.8f, mx.z - 1.5f}, Scale(trim, 0.9f),
                  GeoMesh::kAll & ~GeoMesh::kNegY);
    }
    // Windows on each face.
    const std::array<Side, 4> sides = SidesOf(mn, mx);
    const Color glassBase = style == Style::Curtain ? Color(0.2f, 0.32f, 0.42f) : Color(0.14f, 0.18f, 0.24f);
    // One colour is drawn per building, so its awnings match on all faces. The index relies on the
    // integer Range leaving out its upper bound.
    const Color awning = std::array<Color, 4>{Color(0.7f, 0.16f, 0.14f), Color(0.15f, 0.4f, 0.3f), Color(0.2f, 0.3f, 0.55f),
                                              Color(0.85f, 0.62f, 0.15f)}[static_cast<size_t>(rng.Range(0, 4))];
    for (const Side& s : sides) {
        // Rounding down makes bays at least 3.2 m wide: a 20 m face gives 6 bays of 3.33 m. A face
        // shorter than 3.2 m is one bay.
        int bays = std::max(1, static_cast<int>(s.length / 3.2f));
        float bay = s.length / bays;
        for (int f = 0; f < floors; ++f) {
            float y0 = mn.y + f * floorH;
            // Each call draws once, so neighbouring panes differ. Squaring v favours the dark
            // base: v = 0.5 mixes in only 0.175 of the light tint, and the most possible is 0.7.
            auto glass = [&] {
                float v = rng.Value();
                Color g = Mix(glassBase, Color(0.55f, 0.66f, 0.78f), v * v * 0.7f);
                if (v > 0.96f && style != Style::Curtain) g = Color(0.72f, 0.62f, 0.45f);  // a lamp left on
                return g;
            };
            if (f == 0) {
                // Shop fronts: wide, tall windows under an awning.
                for (int k = 0; k < bays; ++k) {
                    // The pane spans 0.55 to 2.85 m above the base and its frame 0.46 to 2.94 m,
                    // which just clears the plinth's top at 0.45 and the awning's wall edge at
                    // 2.95. Changing one of these heights means checking the others.
                    Vector3 c = s.origin + s.along * (bay * (k + 0.5f)) + Vector3(0, y0 + 0.45f + 1.25f, 0);
                    Window(m, c, s.along, s.n, bay * 0.78f, 2.3f, glass(), dark, true);
                }
                // Must stay the same condition, and use the same constants, as Awnings, whose
                // boxes stand for the shapes drawn here.
                if (floors > 1) {
                    Vector3 a = s.origin + Vector3(0, y0 + kAwningTop, 0) + s.along * kAwningInset,
                            e = a + s.along * (s.length - 2 * kAwningInset);
                    Vector3 out = s.n * kAwningOut, drop = Vector3(0, -kAwningDrop, 0), valance = Vector3(0, -kAwningValance, 0);
                    // The cloth falls 0.35 m over 0.9 m, so its true normal has about 2.57 parts
                    // up to one part out; 2.5 is close enough for shading.
                    m.Quad(M::Plaster, a, e, e + out + drop, a + out + drop, (s.n + Vector3(0, 2.5f, 0)).normalized(), awning);
                    m.Quad(M::Plaster, a + out + drop, e + out + drop, e + out + drop + valance, a + out + drop + valance, s.n,
                           Scale(awning, 0.8f));
                }
                continue;
            }
            // Punched and strip windows both start at this height: their centres are raised by
            // half their own height, 0.85 of 1.7 m and 0.7 of 1.4 m.
            float sill = y0 + 0.95f;
            if (style == Style::Punched) {
                for (int k = 0; k < bays; ++k) {
                    Vector3 c = s.origin + s.along * (bay * (k + 0.5f)) + Vector3(0, sill + 0.85f, 0);
                    // Half a bay is the limit only when bays are narrower than 2.9 m; a 2 m bay
                    // gets a 1 m window, leaving wall between neighbours.
                    Window(m, c, s.along, s.n, std::min(1.45f, bay * 0.5f), 1.7f, glass(), trim, true);
                }
            } else if (style == Style::Strip) {
                Vector3 c = s.origin + s.along * (s.length * 0.5f) + Vector3(0, sill + 0.7f, 0);
                // One pane spans the whole floor, so a strip takes a single glass colour and a
                // single draw, and ends 0.5 m short of each corner.
                Window(m, c, s.along, s.n, s.length - 1.0f, 1.4f, glass(), dark, false);
                // Only the inner bay borders get a bar, so a one-bay face has none. The bars lie 5
                // cm out, in front of the pane at 4 cm.
                for (int k = 1; k < bays; ++k) {  // mullions
                    Vector3 p = s.origin + s.along * (bay * k) + Vector3(0, sill + 0.7f, 0) + s.n * 0.05f;
                    m.Quad(M::Plaster, p - s.along * 0.06f - Vector3(0, 0.7f, 0), p - s.along * 0.06f + Vector3(0, 0.7f, 0),
                           p + s.along * 0.06f + Vector3(0, 0.7f, 0), p + s.along * 0.06f - Vector3(0, 0.7f, 0), s.n, dark);
                }
            } else {
                for (int k = 0; k < bays; ++k) {
                    // Panes nearly fill the storey: with 3.5 m floors they reach from 0.55 to 3.35
                    // m, leaving 0.7 m of wall between one floor's glass and the next.
                    Vector3 c = s.origin + s.along * (bay * (k + 0.5f)) + Vector3(0, y0 + floorH * 0.5f + 0.2f, 0);
                    Window(m, c, s.along, s.n, bay - 0.18f, floorH - 0.7f, glass(), dark, false);
                }
            }
        }
    }
}

// ---- surroundings -----------------------------------------------------------------------------

void Skyline(GeoMesh& m, engine::RandomStream& rng, float x0, float x1, float z0, float z1, bool alongX, float hMin, float hMax) {
    // Fills a strip with simple blocks, walking along its length and scattering them across its
    // depth. alongX only swaps which axis is which. A block starts before the strip's end but may
    // overrun it by up to its own width of 22 m.
    float along0 = alongX ? x0 : z0, along1 = alongX ? x1 : z1;
    for (float a = along0; a < along1;) {
        float w = rng.Range(10.0f, 22.0f), d = rng.Range(10.0f, 20.0f), h = rng.Range(hMin, hMax);
        float across = rng.Range(0.0f, 1.0f);
        float c0 = alongX ? z0 : x0, c1 = alongX ? z1 : x1;
        // Subtracting d first keeps the whole block inside the strip: 55 m of depth and d = 15 put
        // its near edge between 0 and 40. The strip must be deeper than 20 m, the largest d.
        float cc = c0 + (c1 - c0 - d) * across;
        Vector3 mn = alongX ? Vector3(a, -0.5f, cc) : Vector3(cc, -0.5f, a);
        Vector3 mx = alongX ? Vector3(a + w, h, cc + d) : Vector3(cc + d, h, a + w);
        static const Color tones[] = {{0.62f, 0.64f, 0.68f}, {0.7f, 0.66f, 0.6f}, {0.5f, 0.55f, 0.62f}, {0.66f, 0.6f, 0.56f}};
        Color c = tones[rng.Range(0, 4)];
        m.AxisBox(M::Plaster, mn, mx, c, GeoMesh::kAll & ~GeoMesh::kNegY);
        // Window bands: one dark strip per storey on every side, cheap at that distance.
        for (float y = 4.0f; y < h - 2.0f; y += 3.4f)
            for (int s = 0; s < 4; ++s) {
                // Sides 0 and 1 face along z and sides 2 and 3 along x, so width and offset swap
                // the two dimensions. Bands end 0.8 m short of the corners and stand 3 cm off the
                // wall. A 12 m block gets bands at 4 and 7.4 m, eight quads in all.
                Vector3 n = s == 0 ? Vector3::back() : s == 1 ? Vector3::forward() : s == 2 ? Vector3::left() : Vector3::right();
                Vector3 fc((mn.x + mx.x) * 0.5f, y, (mn.z + mx.z) * 0.5f);
                Vector3 t = s < 2 ? Vector3::right() : Vector3::forward();
                float half = s < 2 ? (mx.x - mn.x) * 0.5f - 0.8f : (mx.z - mn.z) * 0.5f - 0.8f;
                float off = s < 2 ? (mx.z - mn.z) * 0.5f + 0.03f : (mx.x - mn.x) * 0.5f + 0.03f;
                Vector3 p = fc + n * off;
                m.Quad(M::Glass, p - t * half, p - t * half + Vector3(0, 1.3f, 0), p + t * half + Vector3(0, 1.3f, 0), p + t * half, n,
                       Color(0.2f, 0.26f, 0.34f));
            }
        a += w + rng.Range(2.0f, 8.0f);
    }
}

}  // namespace

// Names the grid cell holding a point; a box is filed by its centre, so one that straddles a
// border stays whole in one chunk. With P = 72, x = 100 gives 1 and x = -5 gives -1. floor matters
// here, as a plain cast would turn -0.07 into 0. Points further out share the rim cells -1 and
// blocksX. P must not be zero.
std::string CityGeometry::ChunkOf(const CityLayout& city, float x, float z) {
    float P = city.blockSize + city.streetWidth;
    int i = std::clamp(static_cast<int>(std::floor(x / P)), -1, city.blocksX);
    int j = std::clamp(static_cast<int>(std::floor(z / P)), -1, city.blocksZ);
    return "Block_" + std::to_string(i) + "_" + std::to_string(j);
}

// Built around the origin, not at the door's place in the city, so that a leaf can be positioned
// and slid as its own object. Its broad faces are taken to point along x.
GeoMesh CityGeometry::DoorLeaf(const Vector3& size, const Color& colour) {
    GeoMesh m;
    Vector3 h = size * 0.5f;
    m.Box(M::Metal, Vector3::zero(), h, Quaternion::identity(), colour);
    // A dark seam and a glowing strip down each face: the sliding door reads as a door.
    for (float s : {-1.0f, 1.0f}) {
        // Half a centimetre off the surface, so the details do not share a plane with the leaf.
        float x = s * (h.x + 0.005f);
        Vector3 n(s, 0, 0);
        m.Quad(M::Metal, {x, -h.y + 0.2f, -0.06f}, {x, h.y - 0.2f, -0.06f}, {x, h.y - 0.2f, 0.06f}, {x, -h.y + 0.2f, 0.06f}, n,
               Color(0.2f, 0.7f, 0.9f));
        // The heights count from the leaf's middle, not from the floor.
        m.Quad(M::Metal, {x, 0.3f, -h.z + 0.1f}, {x, 0.4f, -h.z + 0.1f}, {x, 0.4f, h.z - 0.1f}, {x, 0.3f, h.z - 0.1f}, n,
               Scale(colour, 0.55f));
    }
    return m;
}

// Gives the awnings that Building paints as boxes, one per face, for users that need their extent
// rather than their triangles. Other kinds and single-storey buildings return an empty list.
std::vector<CityBox> CityGeometry::Awnings(const CityBox& b) {
    std::vector<CityBox> out;
    if (b.kind != "building" || std::max(1, b.floors) < 2) return out;
    const Vector3 mn = b.position - b.size * 0.5f, mx = b.position + b.size * 0.5f;
    const char* faces[4] = {"S", "N", "W", "E"};
    const std::array<Side, 4> sides = SidesOf(mn, mx);
    for (size_t i = 0; i < sides.size(); ++i) {
        const Side& s = sides[i];
        const float length = s.length - 2 * kAwningInset;
        // For a base at 0 the box runs from 2.95 down to 2.95 - 0.35 - 0.21 = 2.39 m, enclosing
        // both the sloping cloth and the valance.
        const float top = mn.y + kAwningTop, bottom = top - kAwningDrop - kAwningValance;
        CityBox a;
        a.name = b.name + "_Awning_" + faces[i];
        a.kind = "awning";
        a.layer = kDecorationLayer;
        a.position = s.origin + s.along * (s.length * 0.5f) + s.n * (kAwningOut * 0.5f) + Vector3(0, (top + bottom) * 0.5f, 0);
        // The direction is negative on the north and west faces, hence fabs. North and south
        // awnings are long in x, the other two in z.
        const bool alongX = std::fabs(s.along.x) > 0.5f;
        a.size = alongX ? Vector3(length, top - bottom, kAwningOut) : Vector3(kAwningOut, top - bottom, length);
        out.push_back(std::move(a));
    }
    return out;
}

// Sorts every visible box into a named mesh, then adds the land and skyline around the level. One
// random stream serves the boxes in layout order and the skyline last, so the same layout gives
// the same city, while reordering its boxes changes how buildings look.
std::map<std::string, GeoMesh> CityGeometry::Build(const CityLayout& city) {
    std::map<std::string, GeoMesh> chunks;
    engine::RandomStream rng(city.seed * 7919u + 17u);
    const CityBox* road = city.FindBox("Road");
    const Color asphalt = road ? road->colour : Color(0.22f, 0.22f, 0.24f);
    for (const CityBox& b : city.boxes) {
        const std::string& k = b.kind;
        // Door leaves are left out because they move; DoorLeaf supplies their shape.
        if (k == "indoor_area" || k == "message_area" || k == "activity_area" || k == "door_leaf" ||
            k == "stair_ramp")  // felt, not seen: the treads above it are what shows
            continue;
        if (k == "road") {
            SolidBox(chunks["Streets"], M::Asphalt, b, b.colour);
            continue;
        }
        // The surface gets a mesh of its own, apart from the opaque chunks, and consists of the
        // top face only.
        if (k == "water") {
            GeoMesh& w = chunks["WaterSurface"];
            Vector3 mn = b.position - b.size * 0.5f, mx = b.position + b.size * 0.5f;
            w.Quad(M::Water, {mn.x, mx.y, mn.z}, {mn.x, mx.y, mx.z}, {mx.x, mx.y, mx.z}, {mx.x, mx.y, mn.z}, Vector3::up(), b.colour);
            // The bed under it, so the water has depth instead of showing the sky through.
            chunks["Surroundings"].Quad(M::Paving, {mn.x, mn.y, mn.z}, {mn.x, mn.y, mx.z}, {mx.x, mn.y, mx.z}, {mx.x, mn.y, mn.z},
                                        Vector3::up(), Color(0.12f, 0.2f, 0.2f));
            continue;
        }
        // Adding chunks to a std::map leaves references to existing ones valid, so m survives the
        // Waterfront lookup below, and s the Skyline one.
        GeoMesh& m = chunks[ChunkOf(city, b.position.x, b.position.z)];
        const int slot = M::ForLayout(b.material, k);
        if (k == "lane_marking") LaneMarking(m, b);
        else if (k == "crossing") Zebra(m, b, asphalt);
        else if (k == "building") Building(m, b, rng);
        else if (k == "railing") Railing(m, b);
        else if (k == "obstacle") Obstacle(m, b, rng);
        else if (k == "slope") SolidBox(chunks["Waterfront"], slot, b, b.colour);
        else SolidBox(m, slot, b, b.colour);
    }
    // Around the level: low ground, the far shore across the water and a skyline to close the
    // views down every street (nothing out there is reachable).
    float P = city.blockSize + city.streetWidth, half = city.streetWidth * 0.5f;
    // The outer streets surround the blocks: 3 blocks with P = 72 and 12 m streets run from -6 to
    // 222.
    float x0 = -half, x1 = city.blocksX * P + half, z1 = city.blocksZ * P + half;
    const CityBox* water = city.FindBox("Water");
    // This is the water's far edge, towards -z, where the opposite shore begins.
    float zWater = water ? water->position.z - water->size.z * 0.5f : -100.0f;
    GeoMesh& s = chunks["Surroundings"];
    const Color apron(0.45f, 0.47f, 0.42f);
    // Three strips, left, right and behind, meet without overlapping; the -z side stays open for
    // the water. They lie 5 cm below zero so that ground at zero covers them.
    s.Quad(M::Plaster, {x0 - 140, -0.05f, zWater}, {x0 - 140, -0.05f, z1 + 140}, {x0, -0.05f, z1 + 140}, {x0, -0.05f, zWater},
           Vector3::up(), apron);
    s.Quad(M::Plaster, {x1, -0.05f, zWater}, {x1, -0.05f, z1 + 140}, {x1 + 140, -0.05f, z1 + 140}, {x1 + 140, -0.05f, zWater},
           Vector3::up(), apron);
    s.Quad(M::Plaster, {x0, -0.05f, z1}, {x0, -0.05f, z1 + 140}, {x1, -0.05f, z1 + 140}, {x1, -0.05f, z1}, Vector3::up(), apron);
    s.Quad(M::Paving, {x0 - 140, -1.0f, zWater - 60}, {x0 - 140, -1.0f, zWater}, {x1 + 140, -1.0f, zWater},
           {x1 + 140, -1.0f, zWater - 60}, Vector3::up(), Color(0.5f, 0.5f, 0.47f));
    GeoMesh& sky = chunks["Skyline"];
    // The strips lie 35 to 90 m out, so blocks that overrun their end still stand on the 140 m
    // apron. The row behind the level may be taller, up to 60 m.
    Skyline(sky, rng, x0 - 90, x0 - 35, -10, z1 + 60, false, 12, 40);
    Skyline(sky, rng, x1 + 35, x1 + 90, -10, z1 + 60, false, 12, 40);
    Skyline(sky, rng, x0 - 90, x1 + 90, z1 + 35, z1 + 90, true, 18, 60);
    Skyline(sky, rng, x0 - 100, x1 + 100, zWater - 55, zWater - 15, true, 10, 38);
    return chunks;
}

}  // namespace tools
