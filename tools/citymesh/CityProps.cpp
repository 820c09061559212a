/*
 * Builds street furniture and cars out of boxes, tubes, cylinders and blobs, in metres with the
 * ground at y = 0. Make picks a builder by name; the builder appends its shapes to the prop's mesh
 * and then sets a collider box that is simpler than the drawn shape. Every piece goes into submesh
 * 0 with its colour in the vertices, so one material can draw a whole prop. No state is kept
 * between calls, and the blob seeds are constants, so a name gives the same prop each time.
 */
#include "tools/citymesh/CityProps.h"

#include <cmath>

namespace tools {
namespace {
using engine::Color;
using engine::Quaternion;
using engine::Vector3;

const Color kPole(0.18f, 0.2f, 0.22f), kLampGlow(1.0f, 0.93f, 0.72f), kWood(0.55f, 0.36f, 0.2f),
    kIron(0.16f, 0.17f, 0.18f), kBinGreen(0.16f, 0.32f, 0.22f), kOrange(0.95f, 0.42f, 0.08f), kWhite(0.95f, 0.95f, 0.93f),
    kBark(0.36f, 0.25f, 0.17f), kLeaf(0.3f, 0.52f, 0.22f), kLeafDark(0.22f, 0.42f, 0.18f), kGlass(0.12f, 0.16f, 0.2f),
    kTyre(0.07f, 0.07f, 0.08f), kRim(0.7f, 0.72f, 0.74f), kHead(1.0f, 0.97f, 0.85f), kTail(0.8f, 0.08f, 0.06f),
    kBodyWhite(0.92f, 0.92f, 0.92f), kTrim(0.2f, 0.2f, 0.22f);

void Lamp(CityProps::Prop& p) {
    GeoMesh& m = p.mesh;
    m.Cylinder(0, {0, 0, 0}, 0.35f, 0.16f, 0.12f, kPole, 10);
    m.Cylinder(0, {0, 0.35f, 0}, 4.6f, 0.08f, 0.055f, kPole, 8);
    // The arm reaches over the road (+z), the head hangs at its end.
    m.Tube(0, {0, 4.8f, 0}, {0, 5.25f, 1.1f}, 0.045f, kPole, 6);
    m.AxisBox(0, {-0.22f, 5.1f, 0.9f}, {0.22f, 5.3f, 1.55f}, kPole);
    // The glowing panel leaves out its top, which touches the housing's underside at y = 5.1, and
    // both of its z ends.
    m.AxisBox(0, {-0.17f, 5.06f, 0.95f}, {0.17f, 5.1f, 1.5f}, kLampGlow, GeoMesh::kNegY | GeoMesh::kPosX | GeoMesh::kNegX);
    // The collider follows the pole, from the ground to 5 m; the head over the road stays outside
    // it.
    p.colliderCenter = {0, 2.5f, 0};
    p.colliderSize = {0.3f, 5.0f, 0.3f};
}

void Bench(CityProps::Prop& p) {
    GeoMesh& m = p.mesh;
    for (float x : {-0.8f, 0.8f}) {
        m.AxisBox(0, {x - 0.04f, 0, -0.25f}, {x + 0.04f, 0.45f, -0.17f}, kIron);
        m.AxisBox(0, {x - 0.04f, 0, 0.17f}, {x + 0.04f, 0.45f, 0.25f}, kIron);
        m.AxisBox(0, {x - 0.04f, 0.4f, -0.25f}, {x + 0.04f, 0.45f, 0.3f}, kIron);
        m.Box(0, {x, 0.7f, 0.27f}, {0.04f, 0.3f, 0.03f}, Quaternion::Euler(-12, 0, 0), kIron);
    }
    for (int k = 0; k < 4; ++k) {
        // Four slats 10 cm deep at a 13 cm pitch leave 3 cm gaps and run from z = -0.22 to 0.27.
        float z = -0.22f + k * 0.13f;
        m.AxisBox(0, {-1.0f, 0.45f, z}, {1.0f, 0.49f, z + 0.1f}, kWood);
    }
    for (int k = 0; k < 2; ++k)
        m.Box(0, {0, 0.65f + k * 0.17f, 0.3f + k * 0.035f}, {1.0f, 0.06f, 0.02f}, Quaternion::Euler(-12, 0, 0), kWood);
    p.colliderCenter = {0, 0.45f, 0.02f};
    p.colliderSize = {2.0f, 0.9f, 0.6f};
}

void Bin(CityProps::Prop& p) {
    GeoMesh& m = p.mesh;
    m.Cylinder(0, {0, 0, 0}, 0.05f, 0.24f, 0.24f, kIron, 12);
    m.Cylinder(0, {0, 0.05f, 0}, 0.75f, 0.22f, 0.26f, kBinGreen, 12);
    m.Cylinder(0, {0, 0.8f, 0}, 0.06f, 0.28f, 0.26f, kIron, 12);
    // A top radius of zero makes this a shallow cone that closes the bin, so it needs no caps.
    m.Cylinder(0, {0, 0.86f, 0}, 0.03f, 0.2f, 0.0f, kTyre, 12, false);
    p.colliderCenter = {0, 0.45f, 0};
    p.colliderSize = {0.55f, 0.9f, 0.55f};
}

void Cone(CityProps::Prop& p) {
    GeoMesh& m = p.mesh;
    m.AxisBox(0, {-0.22f, 0, -0.22f}, {0.22f, 0.04f, 0.22f}, kOrange, GeoMesh::kAll & ~GeoMesh::kNegY);
    // Orange cone with two white reflective bands.
    const float bands[][3] = {{0.04f, 0.26f, 0}, {0.26f, 0.34f, 1}, {0.34f, 0.46f, 0}, {0.46f, 0.52f, 1}, {0.52f, 0.72f, 0}};
    for (const auto& b : bands) {
        // Both radii come from one straight taper, so neighbouring bands meet without a step: at
        // height 0.26 both get about 0.118. Only the tip is held at 0.03, where the taper would
        // give about 0.009.
        float r0 = 0.17f * (1 - (b[0] - 0.04f) / 0.72f), r1 = 0.17f * (1 - (b[1] - 0.04f) / 0.72f);
        m.Cylinder(0, {0, b[0], 0}, b[1] - b[0], r0, std::max(r1, 0.03f), b[2] > 0 ? kWhite : kOrange, 12, false);
    }
    p.colliderCenter = {0, 0.36f, 0};
    p.colliderSize = {0.44f, 0.72f, 0.44f};
}

void Tree(CityProps::Prop& p) {
    GeoMesh& m = p.mesh;
    m.Cylinder(0, {0, 0, 0}, 2.6f, 0.22f, 0.14f, kBark, 8);
    m.Tube(0, {0, 2.0f, 0}, {0.7f, 3.1f, 0.2f}, 0.07f, kBark, 5);
    m.Tube(0, {0, 2.2f, 0}, {-0.5f, 3.3f, -0.4f}, 0.07f, kBark, 5);
    m.Blob(0, {0, 4.0f, 0}, {1.9f, 1.7f, 1.9f}, kLeaf, 5, 9, 71, 0.12f);
    m.Blob(0, {0.9f, 3.4f, 0.4f}, {1.2f, 1.1f, 1.2f}, kLeafDark, 4, 7, 72, 0.1f);
    m.Blob(0, {-0.8f, 3.6f, -0.5f}, {1.3f, 1.2f, 1.3f}, kLeaf, 4, 7, 73, 0.1f);
    // The collider is only the trunk, up to 2.6 m, which is also the height where the camera
    // blocker set below begins.
    p.colliderCenter = {0, 1.3f, 0};
    p.colliderSize = {0.45f, 2.6f, 0.45f};
    // The crown's blobs, a little inside their outline.
    p.cameraBlockerName = "Crown";
    p.cameraBlockerCenter = {0, 3.9f, 0};
    p.cameraBlockerSize = {3.2f, 2.6f, 3.2f};
    p.tintable = true;
}

// A car facing +z: length, width, cabin start and end along the body, roof height.
void Car(CityProps::Prop& p, float length, float width, float cabinFront, float cabinBack, float roof, bool hatch) {
    GeoMesh& m = p.mesh;
    // The body is centred on the origin, so hl and hw are half extents. The painted body starts at
    // height sill, and the glass begins at belt.
    const float hl = length * 0.5f, hw = width * 0.5f, sill = 0.32f, belt = 0.85f, wheelR = 0.32f;
    // Lower body with a slanted nose and tail.
    m.AxisBox(0, {-hw, sill, -hl + 0.1f}, {hw, belt, hl - 0.1f}, kBodyWhite, GeoMesh::kAll & ~GeoMesh::kNegY);
    m.Box(0, {0, (sill + belt) * 0.5f + 0.05f, hl - 0.12f}, {hw - 0.02f, (belt - sill) * 0.5f - 0.06f, 0.1f},
          Quaternion::Euler(-18, 0, 0), kBodyWhite);
    m.Box(0, {0, (sill + belt) * 0.5f + 0.03f, -hl + 0.12f}, {hw - 0.02f, (belt - sill) * 0.5f - 0.04f, 0.1f},
          Quaternion::Euler(12, 0, 0), kBodyWhite);
    m.AxisBox(0, {-hw - 0.01f, sill - 0.06f, -hl + 0.05f}, {hw + 0.01f, sill + 0.08f, hl - 0.05f}, kTrim,
              GeoMesh::kAll & ~GeoMesh::kNegY);
    // Cabin: a tapered block of glass with a painted roof.
    const float inset = 0.12f, top = roof;
    float zf = cabinFront, zb = cabinBack;
    // The windscreen's top edge lies 0.55 m behind its foot. The rear glass is steep on a
    // hatchback, going from -1.55 to -1.43, and sloped on a sedan, going from -1.3 to -0.9.
    float zfTop = zf - 0.55f, zbTop = hatch ? zb + 0.12f : zb + 0.4f;
    auto side = [&](float x, float xTop, float sgn) {
        // The corner order is the same for both sides of the car; Polygon turns the winding to
        // match the normal it is given, so the caller only mirrors the x values and sgn.
        m.Polygon(0, {{x, belt, zb}, {x, belt, zf}, {xTop, top - 0.06f, zfTop}, {xTop, top - 0.06f, zbTop}},
                  {sgn, 0.25f, 0}, kGlass);
    };
    side(hw - 0.04f, hw - inset - 0.08f, 1);
    side(-hw + 0.04f, -hw + inset + 0.08f, -1);
    m.Polygon(0, {{-hw + 0.04f, belt, zf}, {hw - 0.04f, belt, zf}, {hw - inset - 0.08f, top - 0.06f, zfTop},
                  {-hw + inset + 0.08f, top - 0.06f, zfTop}},
              {0, 0.6f, 1}, kGlass);
    m.Polygon(0, {{-hw + 0.04f, belt, zb}, {hw - 0.04f, belt, zb}, {hw - inset - 0.08f, top - 0.06f, zbTop},
                  {-hw + inset + 0.08f, top - 0.06f, zbTop}},
              {0, 0.5f, -1}, kGlass);
    // The roof panel reaches 2 cm past the glass outline on each side, so it covers the top edges
    // of the windows.
    m.AxisBox(0, {-hw + inset + 0.06f, top - 0.06f, zbTop - 0.02f}, {hw - inset - 0.06f, top, zfTop + 0.02f}, kBodyWhite);
    // Pillars between the windows.
    m.Polygon(0, {{hw - 0.03f, belt, (zf + zb) * 0.5f - 0.05f}, {hw - 0.03f, belt, (zf + zb) * 0.5f + 0.05f},
                  {hw - inset - 0.07f, top - 0.06f, (zfTop + zbTop) * 0.5f + 0.05f},
                  {hw - inset - 0.07f, top - 0.06f, (zfTop + zbTop) * 0.5f - 0.05f}},
              {1, 0.25f, 0}, kBodyWhite);
    // Like the one on the other side, this pillar stands 1 cm outside the side glass, because
    // faces in the same plane would flicker.
    m.Polygon(0, {{-hw + 0.03f, belt, (zf + zb) * 0.5f - 0.05f}, {-hw + 0.03f, belt, (zf + zb) * 0.5f + 0.05f},
                  {-hw + inset + 0.07f, top - 0.06f, (zfTop + zbTop) * 0.5f + 0.05f},
                  {-hw + inset + 0.07f, top - 0.06f, (zfTop + zbTop) * 0.5f - 0.05f}},
              {-1, 0.25f, 0}, kBodyWhite);
    // Lights.
    for (float x : {-hw + 0.25f, hw - 0.25f}) {
        // A light is just the one face that looks outwards, set 1 cm beyond the car's nominal end
        // so that the body does not hide it.
        m.AxisBox(0, {x - 0.17f, 0.62f, hl - 0.02f}, {x + 0.17f, 0.74f, hl + 0.01f}, kHead, GeoMesh::kPosZ);
        m.AxisBox(0, {x - 0.15f, 0.64f, -hl - 0.01f}, {x + 0.15f, 0.76f, -hl + 0.02f}, kTail, GeoMesh::kNegZ);
    }
    // Wheels: tyres with pale rims on the outer side.
    for (float zs : {hl - 0.75f, -hl + 0.75f})
        for (float sgn : {-1.0f, 1.0f}) {
            // The centre's height equals the radius, so the tyre touches the ground. The tyre is
            // 0.24 m wide, and its outer face ends level with the body side at hw.
            Vector3 c(sgn * (hw - 0.12f), wheelR, zs);
            m.Tube(0, c - Vector3(0.12f, 0, 0), c + Vector3(0.12f, 0, 0), wheelR, kTyre, 12);
            // The rim is a 5 mm thick disc that starts at the tyre's outer face, which keeps it
            // visible in front of the tyre.
            m.Tube(0, c + Vector3(sgn * 0.12f, 0, 0), c + Vector3(sgn * 0.125f, 0, 0), wheelR * 0.55f, kRim, 10);
        }
    // The box runs from 5 cm above the ground to the roof: for the sedan's 1.45 m it is 1.4 m high
    // around a centre at 0.75 m.
    p.colliderCenter = {0, (top + 0.05f) * 0.5f, 0};
    p.colliderSize = {width, top - 0.05f, length};
    p.tag = "Obstacles";  // parked cars are cover
    p.tintable = true;
}

}  // namespace

// These names and the branches in Make must stay in step: a name added only here would give a prop
// with an empty mesh.
std::vector<std::string> CityProps::Names() { return {"lamp", "bench", "bin", "cone", "tree", "sedan", "hatchback"}; }

CityProps::Prop CityProps::Make(const std::string& name) {
    Prop p;
    p.name = name;
    if (name == "lamp") Lamp(p);
    else if (name == "bench") Bench(p);
    else if (name == "bin") Bin(p);
    else if (name == "cone") Cone(p);
    else if (name == "tree") Tree(p);
    else if (name == "sedan") Car(p, 4.5f, 1.8f, 0.9f, -1.3f, 1.45f, false);
    else if (name == "hatchback") Car(p, 3.9f, 1.75f, 0.75f, -1.55f, 1.5f, true);
    return p;
}

}  // namespace tools
