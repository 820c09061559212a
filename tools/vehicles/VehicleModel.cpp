/*
 * Builds the vehicle meshes from coloured boxes, blocks, cylinders and turned profiles, with y up,
 * z forward and sizes in metres. Each method fills builders of its own and moves their meshes out,
 * so calls share nothing but the constant colours and can come in any order. Parts that must move
 * or look different come back as separate meshes, such as the glass of a car or the handlebar and
 * fork of a motorcycle. Small offsets of a few millimetres recur throughout: they lift trim off
 * the surface beneath so that the two don't flicker.
 */
#include "tools/vehicles/VehicleModel.h"

#include <cmath>

#include "engine/core/Mathf.h"
#include "tools/meshkit/MeshBuilder.h"

namespace vehicles {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using meshkit::MeshBuilder;
using meshkit::TriMesh;

namespace {

const Color kChrome{0.72f, 0.73f, 0.75f};
const Color kRubber{0.06f, 0.06f, 0.065f};
const Color kDark{0.09f, 0.09f, 0.1f};
const Color kHeadlight{1.0f, 0.96f, 0.78f};
const Color kTaillight{0.85f, 0.04f, 0.04f};
const Color kIndicator{1.0f, 0.55f, 0.05f};
const Color kPlate{0.92f, 0.92f, 0.88f};
const Color kWhite{0.93f, 0.93f, 0.9f};

// A square bar from p0 to p1, `half` m thick each way.
void Strut(MeshBuilder& b, const Vector3& p0, const Vector3& p1, float halfX, float halfY, const Color& c) {
    Vector3 d = p1 - p0;
    float len = d.magnitude();
    // A bar without length has no direction, and dividing by len below would give a broken
    // rotation.
    if (len < 1e-5f) return;
    // The up vector must not run along the bar. Within about 18 degrees of vertical (y above 0.95)
    // the forward axis takes over.
    Vector3 up = std::fabs(d.normalized().y) > 0.95f ? Vector3::forward() : Vector3::up();
    // The box's own z lies along the bar, so halfX and halfY are its half width and half
    // thickness.
    b.Box((p0 + p1) * 0.5f, {halfX, halfY, len * 0.5f}, Quaternion::LookRotation(d / len, up), c);
}

}  // namespace

VehicleModel::Car VehicleModel::CarBody(const CarDesign& d) {
    MeshBuilder b, g;
    const float hw = d.width * 0.5f, zf = d.length * 0.5f, zr = -d.length * 0.5f;
    // The grille, headlights and bonnet stripes hang on this height too. A belt of 1.0 gives 0.86
    // for a sloped bonnet and 0.96 for a boxy one.
    const float nose = d.boxy ? d.belt - 0.04f : d.belt - 0.14f;
    const float topHw = hw * 0.97f;
    // The shell up to the belt line, its nose drawn down toward the bumper.
    b.Block({{{-hw, d.sill, zr + 0.1f}, {hw, d.sill, zr + 0.1f}, {hw, d.sill, zf - 0.12f}, {-hw, d.sill, zf - 0.12f},
              {-topHw, d.belt, zr}, {topHw, d.belt, zr}, {topHw, nose, zf}, {-topHw, nose, zf}}},
            d.paint);
    // A darker sill along the bottom, and the wheel wells.
    for (float s : {-1.0f, 1.0f}) {
        // From hw - 0.002 to hw + 0.010, so the strip is rooted in the side and stands 1 cm proud.
        b.Box({s * (hw + 0.004f), d.sill + 0.06f, 0}, {0.006f, 0.06f, zf - 0.3f}, d.trim);
        // The wells are dark plates on the side, not holes in the shell. They reach hw + 0.014,
        // just past the sill strip, and so cover it at the wheels.
        for (float z : {-d.wheelbase * 0.5f, d.wheelbase * 0.5f})
            b.Box({s * (hw + 0.006f), d.sill + 0.2f, z}, {0.008f, 0.27f, 0.5f}, kRubber);
        // Door line and handle.
        float doorZ = (d.cabinRear + d.cabinFront) * 0.5f;
        b.Box({s * (hw + 0.005f), (d.sill + d.belt) * 0.55f, doorZ + 0.55f}, {0.006f, (d.belt - d.sill) * 0.35f, 0.008f}, d.paint * 0.6f);
        b.Box({s * (hw + 0.012f), d.belt - 0.14f, doorZ + 0.2f}, {0.01f, 0.025f, 0.09f}, kChrome);
        // Mirrors.
        b.Box({s * (hw + 0.1f), d.belt + 0.14f, d.cabinFront - 0.15f}, {0.09f, 0.07f, 0.05f}, d.paint, 0.02f);
        b.Box({s * (hw + 0.03f), d.belt + 0.1f, d.cabinFront - 0.15f}, {0.03f, 0.02f, 0.03f}, d.trim);
    }
    // Bumpers, grille, lights, plates.
    b.Box({0, d.sill + 0.1f, zf + 0.02f}, {hw * 0.98f, 0.11f, 0.09f}, d.trim, 0.04f);
    b.Box({0, d.sill + 0.1f, zr - 0.02f}, {hw * 0.98f, 0.11f, 0.09f}, d.trim, 0.04f);
    // The grille's half width is hw - 0.62 and that of its bars hw - 0.64, so the body must be
    // wider than 1.28 m. The headlights start at hw - 0.56, which leaves 6 cm beside the grille.
    b.Box({0, nose - 0.2f, zf - 0.005f}, {hw - 0.62f, 0.1f, 0.03f}, kDark);
    for (int i = 0; i < 4; ++i) b.Box({0, nose - 0.27f + 0.045f * i, zf + 0.015f}, {hw - 0.64f, 0.008f, 0.02f}, kChrome * 0.7f);
    for (float s : {-1.0f, 1.0f}) {
        b.Box({s * (hw - 0.32f), nose - 0.14f, zf - 0.01f}, {0.24f, 0.075f, 0.03f}, kHeadlight, 0.015f);
        b.Box({s * (hw - 0.08f), nose - 0.14f, zf - 0.04f}, {0.04f, 0.05f, 0.03f}, kIndicator);
        b.Box({s * (hw - 0.3f), d.belt - 0.16f, zr - 0.01f}, {0.26f, 0.08f, 0.03f}, kTaillight, 0.015f);
    }
    // The bumper's face is at zf + 0.11, and this plate spans 0.109 to 0.121, so it sits on the
    // bumper.
    b.Box({0, d.sill + 0.1f, zf + 0.115f}, {0.26f, 0.06f, 0.006f}, kPlate);
    b.Box({0, d.belt - 0.28f, zr - 0.015f}, {0.26f, 0.06f, 0.02f}, kPlate);
    // Cabin: glass all round under the roof, with pillars and a roof panel in the paint.
    const float gb = hw - 0.08f, gt = hw - 0.26f, top = d.roof - 0.05f;
    // Corners go round the bottom and then round the top in the same order, as in the shell. This
    // is the only shape in g, which makes the glass a mesh of its own.
    g.Block({{{-gb, d.belt, d.cabinRear}, {gb, d.belt, d.cabinRear}, {gb, d.belt, d.cabinFront}, {-gb, d.belt, d.cabinFront},
              {-gt, top, d.roofRear}, {gt, top, d.roofRear}, {gt, top, d.roofFront}, {-gt, top, d.roofFront}}},
            Color::white());
    // The panel runs from roof - 0.075 to roof + 0.015. It hides the top edge of the glass at roof
    // - 0.05, and its upper face is where the roof stripes rest.
    b.Box({0, d.roof - 0.03f, (d.roofRear + d.roofFront) * 0.5f}, {gt + 0.03f, 0.045f, (d.roofFront - d.roofRear) * 0.5f + 0.04f},
          d.paint, 0.03f);
    for (float s : {-1.0f, 1.0f}) {
        for (float t : {0.0f, 0.47f, 1.0f}) {
            // t places a pillar between the rear (0) and front (1) edges, at the belt for z0 and
            // at the roof for z1, so the pillars follow the slope of the glass. With the default
            // sizes the middle one runs from -0.18 to -0.28.
            float z0 = d.cabinRear + (d.cabinFront - d.cabinRear) * t, z1 = d.roofRear + (d.roofFront - d.roofRear) * t;
            // The exact comparison works because t comes from the same literal. If the middle
            // pillar moves, both places must change.
            Strut(b, {s * (gb + 0.005f), d.belt, z0}, {s * (gt + 0.005f), top, z1}, 0.035f, 0.05f, t == 0.47f ? d.trim : d.paint);
        }
        b.Box({s * (gb + 0.02f), d.belt + 0.01f, (d.cabinRear + d.cabinFront) * 0.5f}, {0.03f, 0.02f, (d.cabinFront - d.cabinRear) * 0.5f},
              d.trim);
    }
    // What shows through the glass: seat backs with head rests, the dashboard.
    for (float x : {-0.45f, 0.45f}) {
        // The seats stand at fixed z and x and don't follow the cabin. They suit the default
        // cabin, whose rear is at -1.1; a design needs its rear glass behind about -0.76 and a
        // roof well above belt + 0.68 to enclose them.
        b.Box({x, d.belt + 0.1f, -0.62f}, {0.27f, 0.36f, 0.07f}, Quaternion::Euler(-10, 0, 0), d.interior, 0.04f);
        b.Box({x, d.belt + 0.58f, -0.7f}, {0.15f, 0.1f, 0.06f}, d.interior, 0.03f);
    }
    b.Box({0, d.belt + 0.04f, d.cabinFront - 0.2f}, {gb - 0.05f, 0.08f, 0.2f}, kDark, 0.03f);
    // The box runs from zr to 0.1 m past cabinRear, overlapping the cab so that no gap opens. With
    // default sizes that is -2.5 to -1.0.
    if (d.boxy) {
        // Cargo box behind the cab.
        b.Box({0, (d.belt + d.roof) * 0.5f, (zr + d.cabinRear) * 0.5f + 0.05f},
              {hw - 0.02f, (d.roof - d.belt) * 0.5f + 0.02f, (d.cabinRear - zr) * 0.5f + 0.05f}, d.paint, 0.05f);
        for (float s : {-1.0f, 1.0f})
            b.Box({s * (hw + 0.005f), (d.belt + d.roof) * 0.5f, (zr + d.cabinRear) * 0.5f}, {0.006f, 0.2f, 0.7f}, d.trim * 1.5f);
    }
    if (d.stripes)
        for (float x : {-0.2f, 0.2f}) {
            // A strut rather than a box, because the bonnet may slope from the belt down to the
            // nose.
            Strut(b, {x, d.belt + 0.006f, d.cabinFront}, {x, nose + 0.006f, zf}, 0.07f, 0.006f, kWhite);
            // The panel's top is at roof + 0.015 and this stripe spans 0.011 to 0.023, so it is
            // sunk in slightly and still shows.
            b.Box({x, d.roof + 0.017f, (d.roofRear + d.roofFront) * 0.5f}, {0.07f, 0.006f, (d.roofFront - d.roofRear) * 0.5f + 0.03f}, kWhite);
            b.Box({x, d.belt + 0.006f, (zr + d.cabinRear) * 0.5f}, {0.07f, 0.006f, (d.cabinRear - zr) * 0.5f}, kWhite);
        }
    if (d.spoiler) {
        b.Box({0, d.belt + 0.26f, zr + 0.22f}, {hw - 0.12f, 0.025f, 0.17f}, d.paint, 0.02f);
        // The legs end at belt + 0.25, inside the blade whose underside is at 0.235.
        for (float s : {-1.0f, 1.0f}) b.Box({s * (hw - 0.4f), d.belt + 0.13f, zr + 0.22f}, {0.03f, 0.12f, 0.06f}, d.trim);
        // Bonnet scoop.
        b.Box({0, d.belt + 0.02f, (d.cabinFront + zf) * 0.5f - 0.2f}, {0.3f, 0.07f, 0.35f}, d.trim, 0.04f);
    }
    if (d.taxiSign) {
        const float z = (d.roofRear + d.roofFront) * 0.5f;
        b.Box({0, d.roof + 0.1f, z}, {0.36f, 0.09f, 0.13f}, Color(1.0f, 0.85f, 0.1f), 0.03f);
        // Six squares 6 cm wide at a 12 cm pitch leave equal gaps. Each straddles the sign's face
        // at 0.13 m, on the front and on the back.
        for (int i = 0; i < 6; ++i)
            for (float s : {-1.0f, 1.0f})
                b.Box({-0.3f + 0.12f * i, d.roof + 0.1f, z + s * 0.131f}, {0.03f, 0.03f, 0.004f}, kDark);
        for (float s : {-1.0f, 1.0f})
            b.Box({s * (hw + 0.004f), (d.sill + d.belt) * 0.5f, 0.2f}, {0.004f, 0.04f, zf - 0.6f}, kDark);
    }
    // Members of a local are not moved out on their own; without std::move both meshes would be
    // copied.
    return {std::move(b.mesh), std::move(g.mesh)};
}

TriMesh VehicleModel::Wheel(float r, float w, const Color& rim) {
    MeshBuilder b;
    const float h = w * 0.5f;
    // Points are (distance along the axle, radius), from the inner side over the tread to the
    // hub's centre. Only the +x side has a closed rim face; the other stops at 0.55 r and stays
    // open. The width must exceed 0.07 m, or the two tread shoulders would cross.
    const std::vector<Vector2> profile = {{-h, 0.55f * r}, {-h, 0.9f * r},   {-h + 0.035f, r},   {h - 0.035f, r},
                                          {h, 0.9f * r},   {h, 0.72f * r},   {h - 0.05f, 0.64f * r}, {h - 0.05f, 0.24f * r},
                                          {h - 0.02f, 0.2f * r}, {h - 0.02f, 0.0f}};
    // Ten points make nine bands, and the colours go one to a band: five of tyre, then the rim
    // lip, the darker dish, the hub's side and its cap. Adding a point means adding a colour.
    b.Lathe({0, 0, 0}, {1, 0, 0}, profile, {kRubber, kRubber, kRubber, kRubber, kRubber, rim, rim * 0.7f, rim, rim}, 20);
    for (int i = 0; i < 5; ++i) {
        Quaternion q = Quaternion::AngleAxis(72.0f * static_cast<float>(i), Vector3::right());
        // Spokes span 0.22 r to 0.62 r, from inside the hub (0.24 r) nearly to the rim lip (0.64
        // r). Dividing by 0.35 scales their width with the wheel: the half width is 0.045 m at r =
        // 0.35.
        b.Box(q * Vector3(h - 0.045f, 0.0f, 0.42f * r), {0.02f, 0.045f * r / 0.35f, 0.2f * r}, q, rim);
    }
    // Tread blocks across the tyre.
    for (int i = 0; i < 20; ++i) {
        // Twenty blocks at 18 degrees match the 20 sides of the tyre, and the 9 degrees are half a
        // step.
        Quaternion q = Quaternion::AngleAxis(18.0f * static_cast<float>(i) + 9.0f, Vector3::right());
        b.Box(q * Vector3(0, 0, r * 0.995f), {h - 0.05f, 0.012f, 0.03f}, q, kRubber * 1.6f);
    }
    return std::move(b.mesh);
}

TriMesh VehicleModel::SteeringWheel(float radius) {
    MeshBuilder b;
    std::vector<Vector2> ring;
    const float t = 0.022f;
    // Nine points for eight sides: the last repeats the first to close the tube. The sine goes
    // along the axis and the cosine into the radius, which turns the rim into a ring lying flat
    // about y.
    for (int i = 0; i <= 8; ++i) {
        float a = 2.0f * engine::Mathf::PI * static_cast<float>(i) / 8.0f;
        ring.push_back({t * std::sin(a), radius + t * std::cos(a)});
    }
    b.Lathe({0, 0, 0}, {0, 1, 0}, ring, {kDark}, 20);
    b.Lathe({0, -0.02f, 0}, {0, 1, 0}, {{0, 0.06f}, {0.04f, 0.05f}}, {kDark * 1.5f}, 12);
    for (int i = 0; i < 3; ++i) {
        Quaternion q = Quaternion::AngleAxis(90.0f + 120.0f * static_cast<float>(i), Vector3::up());
        // Each spoke runs from 0.1 to 1.0 of the radius, from within the hub to the middle of the
        // rim tube. The first points along +x.
        b.Box(q * Vector3(0, 0.0f, radius * 0.55f), {0.025f, 0.012f, radius * 0.45f}, q, kDark);
    }
    b.Cylinder({0, -0.02f, 0}, {0, -0.35f, 0}, 0.03f, kDark, 8);
    return std::move(b.mesh);
}

VehicleModel::Motorcycle VehicleModel::MotorcycleParts(float R, float wheelbase) {
    MeshBuilder b, h, f;
    const Color paint{0.1f, 0.35f, 0.85f};
    const Color engineCol{0.22f, 0.22f, 0.24f};
    const float zf = wheelbase * 0.5f, zr = -wheelbase * 0.5f;
    // The steering head follows the front wheel: a wheelbase of 1.4 puts it at z = 0.48. The
    // engine, tank and seat keep fixed places, so a very different wheelbase would pull the frame
    // away from them.
    const Vector3 head{0, 1.02f, zf - 0.22f};
    // Engine with cooling fins, frame tubes, swing arm.
    b.Box({0, 0.47f, -0.02f}, {0.17f, 0.19f, 0.26f}, engineCol, 0.04f);
    for (int i = 0; i < 4; ++i) b.Box({0, 0.6f + 0.045f * i, 0.12f}, {0.2f, 0.012f, 0.1f}, Quaternion::Euler(-25, 0, 0), kChrome * 0.8f);
    b.Cylinder({-0.19f, 0.42f, 0.0f}, {0.19f, 0.42f, 0.0f}, 0.09f, kChrome * 0.85f, 14);
    for (float s : {-1.0f, 1.0f}) {
        Strut(b, head + Vector3(s * 0.06f, -0.05f, 0), {s * 0.1f, 0.36f, 0.2f}, 0.025f, 0.025f, kDark);
        Strut(b, head + Vector3(s * 0.06f, 0, 0), {s * 0.1f, 0.82f, -0.45f}, 0.025f, 0.025f, kDark);
        // The swing arm ends at height R over zr, the centre of a rear wheel standing on y = 0.
        Strut(b, {s * 0.13f, 0.42f, -0.22f}, {s * 0.13f, R, zr}, 0.022f, 0.04f, kDark);
        Strut(b, {s * 0.1f, 0.82f, -0.45f}, {s * 0.13f, R + 0.05f, zr + 0.05f}, 0.018f, 0.018f, kDark);
        b.Cylinder({s * 0.16f, 0.45f, -0.12f}, {s * 0.3f, 0.45f, -0.12f}, 0.018f, kDark, 8);  // footpegs
    }
    // Tank, seat, tail, fenders.
    b.Box({0, 0.94f, 0.22f}, {0.19f, 0.13f, 0.3f}, Quaternion::Euler(8, 0, 0), paint, 0.09f);
    b.Box({0, 1.0f, 0.25f}, {0.05f, 0.08f, 0.2f}, Quaternion::Euler(8, 0, 0), kWhite, 0.02f);
    b.Box({0, 0.86f, -0.33f}, {0.17f, 0.06f, 0.3f}, kRubber * 1.6f, 0.05f);
    b.Block({{{-0.14f, 0.8f, -0.6f}, {0.14f, 0.8f, -0.6f}, {0.16f, 0.78f, -0.3f}, {-0.16f, 0.78f, -0.3f},
              {-0.08f, 0.98f, -0.95f}, {0.08f, 0.98f, -0.95f}, {0.14f, 0.86f, -0.6f}, {-0.14f, 0.86f, -0.6f}}},
            paint);
    b.Box({0, 0.95f, -0.97f}, {0.07f, 0.035f, 0.02f}, kTaillight);
    b.Box({0, R + 0.36f, zr + 0.05f}, {0.13f, 0.025f, 0.28f}, Quaternion::Euler(12, 0, 0), paint, 0.02f);
    // Exhaust along the right side.
    b.Cylinder({0.18f, 0.36f, 0.15f}, {0.22f, 0.38f, -0.3f}, 0.045f, kChrome, 12);
    // The silencer starts where the pipe above ends, so the two points must stay equal. The
    // direction is normalised to keep the 0.55 and 0.58 along it in metres.
    b.Lathe({0.22f, 0.38f, -0.3f}, Vector3(0.05f, 0.12f, -1).normalized(), {{0, 0.05f}, {0.55f, 0.07f}, {0.58f, 0.05f}},
            {kChrome, kDark}, 14);
    // Headlight on the steering head.
    b.Lathe(head + Vector3(0, -0.02f, 0.05f), {0, 0, 1}, {{0, 0.07f}, {0.1f, 0.11f}, {0.1f, 0.09f}}, {kDark, kHeadlight}, 16);
    // Handlebar, pivoting with the steering: risers, bar, grips, clocks.
    h.Cylinder({-0.38f, 0.1f, -0.08f}, {0.38f, 0.1f, -0.08f}, 0.018f, kChrome, 10);
    // The handlebar is built about its own origin, not at head, so it can turn there. The grips
    // run from 0.3 to 0.42 and swallow the bar's ends at 0.38.
    for (float s : {-1.0f, 1.0f}) {
        h.Cylinder({s * 0.3f, 0.1f, -0.08f}, {s * 0.42f, 0.1f, -0.08f}, 0.028f, kRubber, 10);
        Strut(h, {s * 0.08f, 0.0f, 0.0f}, {s * 0.1f, 0.1f, -0.08f}, 0.018f, 0.018f, kChrome);
    }
    h.Box({0, 0.1f, 0.0f}, {0.09f, 0.045f, 0.05f}, Quaternion::Euler(-30, 0, 0), kDark, 0.015f);
    // Fork: two stanchions, one unit long, with the crown at the top.
    for (float s : {-1.0f, 1.0f}) {
        // The fork starts at its own origin and runs along +z to 1, so a scale on z alone sets its
        // length and leaves the tubes' thickness as it is. The chrome and dark parts meet at 0.55.
        f.Cylinder({s * 0.1f, 0, 0.0f}, {s * 0.1f, 0, 0.55f}, 0.032f, kChrome, 10);
        f.Cylinder({s * 0.1f, 0, 0.55f}, {s * 0.1f, 0, 1.0f}, 0.04f, kDark, 10);
    }
    f.Box({0, 0, 0.03f}, {0.14f, 0.04f, 0.03f}, kDark, 0.01f);
    return {std::move(b.mesh), std::move(h.mesh), std::move(f.mesh)};
}

TriMesh VehicleModel::Rotor(float radius) {
    MeshBuilder b;
    const Color blade{0.15f, 0.16f, 0.17f};
    for (int i = 0; i < 4; ++i) {
        Quaternion q = Quaternion::AngleAxis(90.0f * static_cast<float>(i), Vector3::forward());
        // The blade covers 0.1 to radius + 0.1, so its tip passes the given radius by 0.1 m. The 6
        // degree pitch is applied about the blade's own length before q swings it into place.
        b.Box(q * Vector3(radius * 0.5f + 0.1f, 0, 0), {radius * 0.5f, 0.14f, 0.025f}, q * Quaternion::Euler(6, 0, 0), blade);
        // The tip mark is a little wider and thicker than the blade, 0.141 and 0.026 against 0.14
        // and 0.025, so its colour shows outside it.
        b.Box(q * Vector3(radius - 0.2f, 0, 0.001f), {0.15f, 0.141f, 0.026f}, q * Quaternion::Euler(6, 0, 0),
              Color(0.95f, 0.8f, 0.1f));
    }
    b.Lathe({0, 0, -0.15f}, {0, 0, 1}, {{0, 0.16f}, {0.2f, 0.16f}, {0.28f, 0.08f}, {0.3f, 0.0f}}, {kChrome * 0.7f, kChrome, kChrome}, 16);
    return std::move(b.mesh);
}

TriMesh VehicleModel::RotorMast(float height) {
    MeshBuilder b;
    b.Box({0, 0.25f, 0}, {0.6f, 0.25f, 0.6f}, Color(0.35f, 0.37f, 0.4f), 0.06f);
    // The pole starts on top of the 0.5 m base, so height must be greater than that. It stands
    // along y, while the rotor turns about z.
    b.Cylinder({0, 0.5f, 0}, {0, height, 0}, 0.08f, kChrome * 0.8f, 12);
    b.Lathe({0, height - 0.3f, 0}, {0, 1, 0}, {{0, 0.18f}, {0.2f, 0.14f}}, {kDark}, 12);
    return std::move(b.mesh);
}

}  // namespace vehicles
