/*
 * Defines five guns as handling values in Designs and as geometry in one builder each, joined by
 * the id string that Build compares. A builder fills two MeshBuilders, b for the fixed body and s
 * for the moving breech, which is modelled around its own origin and placed by sliderPosition.
 * Boxes take a centre and half sizes, with x to the right, y up and z towards the muzzle. Muzzle,
 * hand and scope points are separate constants, so they have to be changed along with the parts
 * they touch.
 */
#include "tools/guns/GunCatalog.h"

#include "tools/meshkit/MeshBuilder.h"

namespace guns {

using engine::Color;
using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using meshkit::MeshBuilder;

namespace {

// Finishes: dark blued steel, black polymer, bright worn steel, two woods, olive and tan paint.
const Color kSteel{0.16f, 0.17f, 0.19f};
const Color kBright{0.52f, 0.53f, 0.55f};
const Color kPolymer{0.07f, 0.07f, 0.08f};
const Color kWood{0.52f, 0.27f, 0.11f};
const Color kDarkWood{0.33f, 0.17f, 0.08f};
const Color kOlive{0.3f, 0.34f, 0.2f};
const Color kTan{0.64f, 0.53f, 0.36f};
const Color kBrass{0.86f, 0.66f, 0.25f};
const Color kLens{0.15f, 0.3f, 0.55f};
const Color kOrange{0.95f, 0.45f, 0.1f};

// A positive angle swings the lower end of a part back and a negative one swings it forward: the
// pistol grip uses 16, the rifle magazine -8 to -32.
Quaternion Pitch(float deg) { return Quaternion::Euler(deg, 0, 0); }

// Trigger guard and trigger just ahead of the grip, under the frame at height y.
void TriggerGroup(MeshBuilder& b, float y, float z, const Color& c) {
    // The guard is a bottom bar from z - 0.005 to z + 0.049 with a post at its front end; the back
    // stays open.
    b.Box({0, y - 0.032f, z + 0.022f}, {0.005f, 0.003f, 0.027f}, c);
    b.Box({0, y - 0.016f, z + 0.05f}, {0.005f, 0.017f, 0.003f}, c);
    b.Box({0, y - 0.014f, z + 0.018f}, {0.003f, 0.012f, 0.004f}, Pitch(-15), kBright);
}

}  // namespace

std::vector<GunDesign> GunCatalog::Designs() {
    std::vector<GunDesign> d(5);
    // Pistol: accurate single shots, small magazine, quick reload, mild kick.
    d[0].id = "pistol", d[0].objectName = "Pistol", d[0].WeaponName = "Pistol";
    // Each reserve is a whole number of magazines: 96 is 8 of 12 here, and the machine pistol's
    // 192 is 6 of 32.
    d[0].FireMode = 1, d[0].AimMode = 1, d[0].BulletsPerMagazine = 12, d[0].TotalBullets = 96;
    d[0].Fire_Rate = 0.22f, d[0].Precision = 2.5f, d[0].LossOfAccuracyPerShot = 0.03f, d[0].damage = 18;
    d[0].reloadTime = 1.2f, d[0].RecoilForce = 0.06f, d[0].RecoilForceRotation = 14, d[0].SliderMovementOffset = 0.035f;
    d[0].CameraFOV = 40, d[0].CameraAimingPosition = {0.8f, 0.35f, -1.4f}, d[0].price = 0;
    d[0].casing = "casing_pistol", d[0].muzzleFlash = "muzzle_flash_small", d[0].bullet = "bullet";
    d[0].handPosition = {0.1f, 0.14f, 0.5f};
    // Machine pistol: a hose of bullets, spread climbs fast.
    d[1].id = "machine_pistol", d[1].objectName = "Machine Pistol", d[1].WeaponName = "Machine Pistol";
    d[1].FireMode = 0, d[1].AimMode = 1, d[1].BulletsPerMagazine = 32, d[1].TotalBullets = 192;
    d[1].Fire_Rate = 0.07f, d[1].Precision = 1.2f, d[1].LossOfAccuracyPerShot = 0.06f, d[1].damage = 9;
    d[1].reloadTime = 1.6f, d[1].RecoilForce = 0.04f, d[1].RecoilForceRotation = 9, d[1].SliderMovementOffset = 0.02f;
    d[1].CameraFOV = 40, d[1].CameraAimingPosition = {0.8f, 0.35f, -1.4f}, d[1].price = 600;
    d[1].casing = "casing_pistol", d[1].muzzleFlash = "muzzle_flash_small", d[1].bullet = "bullet";
    d[1].handPosition = {0.12f, 0.1f, 0.44f};
    // Assault rifle: the all-rounder, automatic with a controllable climb.
    d[2].id = "assault_rifle", d[2].objectName = "Assault Rifle", d[2].WeaponName = "Assault Rifle";
    d[2].FireMode = 0, d[2].AimMode = 1, d[2].BulletsPerMagazine = 30, d[2].TotalBullets = 240;
    d[2].Fire_Rate = 0.1f, d[2].Precision = 1.5f, d[2].LossOfAccuracyPerShot = 0.035f, d[2].damage = 22;
    d[2].reloadTime = 2.0f, d[2].RecoilForce = 0.05f, d[2].RecoilForceRotation = 6, d[2].SliderMovementOffset = 0.045f;
    d[2].CameraFOV = 32, d[2].CameraAimingPosition = {0.75f, 0.32f, -1.5f}, d[2].price = 1500;
    d[2].casing = "casing_rifle", d[2].muzzleFlash = "muzzle_flash_rifle", d[2].bullet = "bullet";
    d[2].handPosition = {0.1f, 0.06f, 0.3f};
    // Sniper: one heavy round, a bolt to work between shots, a scope.
    d[3].id = "sniper_rifle", d[3].objectName = "Sniper Rifle", d[3].WeaponName = "Sniper";
    d[3].FireMode = 2, d[3].AimMode = 2, d[3].BulletsPerMagazine = 5, d[3].TotalBullets = 40;
    d[3].Fire_Rate = 1.3f, d[3].Precision = 0.8f, d[3].LossOfAccuracyPerShot = 0.2f, d[3].damage = 95;
    d[3].reloadTime = 2.6f, d[3].RecoilForce = 0.16f, d[3].RecoilForceRotation = 24, d[3].SliderMovementOffset = 0.07f;
    // AimMode 2 goes with the scope that SniperRifle builds. A 12 degree view magnifies about 3.5
    // times compared with the pistol's 40, from tan 20 / tan 6.
    d[3].CameraFOV = 12, d[3].CameraAimingPosition = {0.0f, 0.09f, 2.2f}, d[3].price = 3000;
    d[3].casing = "casing_rifle", d[3].muzzleFlash = "muzzle_flash_rifle", d[3].bullet = "bullet_sniper";
    d[3].handPosition = {0.1f, 0.06f, 0.28f};
    // Shotgun: six pellets per pump, close-range brute.
    d[4].id = "shotgun", d[4].objectName = "Shotgun", d[4].WeaponName = "Shotgun";
    d[4].FireMode = 3, d[4].AimMode = 1, d[4].BulletsPerMagazine = 6, d[4].TotalBullets = 48;
    // damage counts per pellet, so six hits add up to 84, a little under the sniper's single 95.
    d[4].Fire_Rate = 0.85f, d[4].Precision = 1.0f, d[4].LossOfAccuracyPerShot = 0.06f, d[4].damage = 14;
    d[4].reloadTime = 2.8f, d[4].RecoilForce = 0.2f, d[4].RecoilForceRotation = 28, d[4].SliderMovementOffset = 0.06f;
    d[4].CameraFOV = 38, d[4].CameraAimingPosition = {0.75f, 0.32f, -1.5f}, d[4].price = 2200;
    d[4].casing = "shell_shotgun", d[4].muzzleFlash = "muzzle_flash_shotgun", d[4].bullet = "pellet";
    d[4].handPosition = {0.1f, 0.06f, 0.3f};
    // Both ids are the list index, so reordering the blocks above renumbers the guns. A sixth gun
    // needs the vector size and this bound raised, and its own branch in Build.
    for (int i = 0; i < 5; ++i) d[i].WeaponSwitchID = d[i].WeaponPositionID = i;
    return d;
}

// Looks at nothing but the id, compared letter for letter. An id without a branch falls through to
// the last return, with no error reported.
GunModel GunCatalog::Build(const GunDesign& design) {
    if (design.id == "pistol") return Pistol();
    if (design.id == "machine_pistol") return MachinePistol();
    if (design.id == "assault_rifle") return AssaultRifle();
    if (design.id == "sniper_rifle") return SniperRifle();
    if (design.id == "shotgun") return Shotgun();
    return {};
}

GunModel GunCatalog::Pistol() {
    GunModel g;
    MeshBuilder b, s;
    // Polymer frame in tan with a black raked grip and a rail under the muzzle.
    b.Box({0, -0.004f, 0.045f}, {0.012f, 0.011f, 0.075f}, kTan, 0.003f);
    b.Box({0, -0.058f, -0.012f}, {0.0135f, 0.052f, 0.02f}, Pitch(16), kPolymer, 0.005f);
    b.Box({0, -0.108f, -0.025f}, {0.0145f, 0.006f, 0.021f}, Pitch(16), kSteel, 0.002f);  // magazine base
    // Each band steps 18 mm down and 5 mm back, about 15.5 degrees, which follows the grip's 16
    // degree rake. The bands are 0.7 mm wider per side than the grip, so they show as ribs.
    for (int i = 0; i < 4; ++i)  // grip texture bands
        b.Box({0, -0.035f - 0.018f * i, -0.007f - 0.005f * i}, {0.0142f, 0.0025f, 0.016f}, Pitch(16), kSteel * 0.8f);
    for (int i = 0; i < 3; ++i) b.Box({0, -0.017f, 0.08f + 0.012f * i}, {0.009f, 0.002f, 0.004f}, kPolymer);
    TriggerGroup(b, 0.0f, 0.0f, kTan);
    // The barrel tip belongs to the body, so it holds still when the slide moves. It ends at
    // 0.152, 2 mm past the slide's front at 0.15.
    b.Cylinder({0, 0.027f, 0.145f}, {0, 0.027f, 0.152f}, 0.0055f, kSteel, 10);
    // Slide: the breech, with serrations, sights and an ejection port.
    const float sz0 = -0.05f, sz1 = 0.15f;
    s.Box({0, 0.0f, (sz0 + sz1) * 0.5f}, {0.0125f, 0.019f, (sz1 - sz0) * 0.5f}, kSteel, 0.004f);
    for (int i = 0; i < 5; ++i) s.Box({0, 0.0f, -0.04f + 0.007f * i}, {0.0128f, 0.015f, 0.0012f}, kPolymer);
    s.Box({0.012f, 0.007f, 0.035f}, {0.002f, 0.007f, 0.018f}, kBright);
    s.Box({0, 0.022f, -0.043f}, {0.009f, 0.004f, 0.004f}, kPolymer);
    s.Box({0, 0.022f, 0.14f}, {0.002f, 0.004f, 0.003f}, kOrange);
    // The slide's half height is 0.019, so at 0.026 its underside lands at 0.007, exactly the top
    // of the frame (-0.004 + 0.011).
    g.sliderPosition = {0, 0.026f, 0};
    // The meshes are moved out here, so shapes have to be added before this line.
    g.body = std::move(b.mesh), g.slider = std::move(s.mesh);
    g.muzzle = {0, 0.027f, 0.156f};
    g.leftHand = {-0.03f, -0.045f, 0.005f};
    return g;
}

GunModel GunCatalog::MachinePistol() {
    GunModel g;
    MeshBuilder b, s;
    // A square receiver with the magazine through the grip and a perforated barrel shroud.
    b.Box({0, 0.03f, 0.045f}, {0.02f, 0.028f, 0.125f}, kSteel, 0.004f);
    b.Box({0, 0.062f, 0.02f}, {0.012f, 0.004f, 0.06f}, kPolymer);  // top rail
    b.Box({0, -0.058f, 0.0f}, {0.016f, 0.06f, 0.024f}, Pitch(6), kPolymer, 0.005f);
    b.Box({0, -0.138f, 0.009f}, {0.011f, 0.035f, 0.018f}, Pitch(6), kBright, 0.002f);  // long magazine
    b.Box({0, -0.176f, 0.013f}, {0.013f, 0.005f, 0.02f}, kSteel, 0.002f);
    TriggerGroup(b, 0.0f, 0.025f, kSteel);
    // Lathe points are distance along the axis and radius. Repeating 0.055 with two radii makes a
    // flat step down to the bare barrel. The shape starts at the receiver's front, 0.045 + 0.125 =
    // 0.17, and ends at 0.24, 5 mm short of the muzzle point.
    b.Lathe({0, 0.03f, 0.17f}, {0, 0, 1}, {{0, 0.012f}, {0.055f, 0.012f}, {0.055f, 0.007f}, {0.07f, 0.007f}},
            {kPolymer, kSteel, kSteel}, 12);
    for (int i = 0; i < 3; ++i) b.Box({0, 0.03f, 0.18f + 0.016f * i}, {0.0125f, 0.0125f, 0.003f}, kSteel * 0.6f);
    // Folded wire stock along the sides.
    for (float x : {-0.023f, 0.023f}) b.Box({x, 0.018f, -0.02f}, {0.003f, 0.004f, 0.1f}, kBright);
    b.Box({0, 0.018f, -0.122f}, {0.026f, 0.012f, 0.004f}, kSteel, 0.002f);
    b.Box({-0.02f, 0.068f, -0.05f}, {0.004f, 0.006f, 0.006f}, kPolymer);  // rear sight
    b.Box({0, 0.064f, 0.16f}, {0.002f, 0.008f, 0.003f}, kOrange);          // front sight
    // Cocking knob on top: the breech.
    s.Box({0, 0, 0}, {0.007f, 0.007f, 0.014f}, kBright, 0.002f);
    s.Box({0, 0.006f, 0}, {0.009f, 0.003f, 0.008f}, kPolymer, 0.001f);
    g.sliderPosition = {0, 0.066f, 0.09f};
    g.body = std::move(b.mesh), g.slider = std::move(s.mesh);
    g.muzzle = {0, 0.03f, 0.245f};
    g.leftHand = {-0.03f, -0.04f, 0.0f};
    return g;
}

GunModel GunCatalog::AssaultRifle() {
    GunModel g;
    MeshBuilder b, s;
    // Parts given relative to y follow the bore, while the stock, grip and magazine use fixed
    // heights and would stay behind if it changed.
    const float y = 0.03f;  // bore height
    // Receiver, wooden furniture, curved magazine, long barrel with a muzzle brake.
    b.Box({0, y, 0.05f}, {0.022f, 0.03f, 0.17f}, kSteel, 0.004f);
    b.Box({0, y + 0.032f, 0.04f}, {0.019f, 0.01f, 0.14f}, kSteel * 1.2f, 0.008f);
    b.Box({0, -0.055f, -0.02f}, {0.014f, 0.05f, 0.02f}, Pitch(18), kDarkWood, 0.005f);
    // Eight corners: four around the bottom, then the four above them in the same order. The
    // receiver encloses this piece down to y = 0, where it ends, so only the sloping underside
    // shows.
    b.Block({{{-0.019f, 0.0f, -0.12f}, {0.019f, 0.0f, -0.12f}, {0.02f, -0.02f, -0.02f}, {-0.02f, -0.02f, -0.02f},
              {-0.019f, 0.055f, -0.12f}, {0.019f, 0.055f, -0.12f}, {0.02f, 0.058f, -0.02f}, {-0.02f, 0.058f, -0.02f}}},
            kWood);  // wrist of the stock into the receiver
    // The front four corners repeat the wrist's rear four at z = -0.12, so the stock continues
    // without a step; moving one set means moving the other.
    b.Block({{{-0.022f, -0.1f, -0.44f}, {0.022f, -0.1f, -0.44f}, {0.019f, 0.0f, -0.12f}, {-0.019f, 0.0f, -0.12f},
              {-0.022f, 0.045f, -0.44f}, {0.022f, 0.045f, -0.44f}, {0.019f, 0.055f, -0.12f}, {-0.019f, 0.055f, -0.12f}}},
            kWood);
    b.Box({0, -0.027f, -0.445f}, {0.023f, 0.074f, 0.006f}, kSteel, 0.002f);  // butt plate
    const Color mag{0.5f, 0.2f, 0.07f};
    // Three straight boxes make the curve, each tilted 12 degrees more than the one above. The
    // middle box's lower end and the last box's upper end both fall near y = -0.131, z = 0.184, so
    // changing one angle or centre alone opens a joint.
    b.Box({0, -0.03f, 0.155f}, {0.013f, 0.04f, 0.03f}, Pitch(-8), mag, 0.004f);
    b.Box({0, -0.098f, 0.172f}, {0.013f, 0.035f, 0.029f}, Pitch(-20), mag, 0.004f);
    b.Box({0, -0.157f, 0.2f}, {0.013f, 0.03f, 0.028f}, Pitch(-32), mag, 0.004f);
    TriggerGroup(b, 0.0f, 0.0f, kSteel);
    b.Box({0, y - 0.004f, 0.32f}, {0.026f, 0.027f, 0.09f}, kWood, 0.008f);        // lower handguard
    b.Box({0, y + 0.036f, 0.31f}, {0.015f, 0.012f, 0.075f}, kWood, 0.006f);       // gas tube cover
    b.Cylinder({0, y, 0.22f}, {0, y, 0.6f}, 0.009f, kSteel, 12);
    b.Cylinder({0, y + 0.033f, 0.38f}, {0, y + 0.033f, 0.47f}, 0.007f, kSteel, 10);  // gas tube
    b.Box({0, y + 0.028f, 0.49f}, {0.008f, 0.03f, 0.01f}, kSteel, 0.002f);         // front sight block
    b.Box({0, y + 0.062f, 0.49f}, {0.0025f, 0.01f, 0.003f}, kSteel);
    b.Box({0, y + 0.045f, 0.215f}, {0.012f, 0.01f, 0.018f}, kSteel, 0.002f);        // rear sight
    b.Lathe({0, y, 0.6f}, {0, 0, 1}, {{0, 0.013f}, {0.045f, 0.013f}, {0.045f, 0.008f}}, {kSteel * 0.7f}, 12);
    // Charging handle on the right: the breech.
    s.Box({0, 0, 0}, {0.006f, 0.006f, 0.03f}, kBright, 0.002f);
    s.Box({0.012f, 0, 0.025f}, {0.01f, 0.006f, 0.007f}, kBright, 0.002f);
    g.sliderPosition = {0.022f, y + 0.02f, 0.1f};
    g.body = std::move(b.mesh), g.slider = std::move(s.mesh);
    // The brake starts at 0.6 and is 0.045 long, so the muzzle point lies on its front face.
    g.muzzle = {0, y, 0.645f};
    g.leftHand = {-0.03f, -0.03f, 0.28f};
    return g;
}

GunModel GunCatalog::SniperRifle() {
    GunModel g;
    MeshBuilder b, s;
    const float y = 0.03f;
    // One-piece olive stock with a cheek rest, a round receiver, a long tapered barrel.
    b.Block({{{-0.024f, -0.11f, -0.5f}, {0.024f, -0.11f, -0.5f}, {0.02f, -0.02f, -0.13f}, {-0.02f, -0.02f, -0.13f},
              {-0.024f, 0.05f, -0.5f}, {0.024f, 0.05f, -0.5f}, {0.02f, 0.02f, -0.13f}, {-0.02f, 0.02f, -0.13f}}},
            kOlive);
    b.Box({0, 0.04f, -0.32f}, {0.021f, 0.014f, 0.1f}, kOlive * 0.85f, 0.008f);  // cheek rest
    b.Box({0, -0.05f, -0.06f}, {0.015f, 0.055f, 0.022f}, Pitch(24), kOlive, 0.006f);
    // The fore-end begins with the same four corners the stock ends with at z = -0.13, so the two
    // blocks read as one piece.
    b.Block({{{-0.02f, -0.02f, -0.13f}, {0.02f, -0.02f, -0.13f}, {0.022f, -0.02f, 0.45f}, {-0.022f, -0.02f, 0.45f},
              {-0.02f, 0.02f, -0.13f}, {0.02f, 0.02f, -0.13f}, {0.022f, 0.03f, 0.45f}, {-0.022f, 0.03f, 0.45f}}},
            kOlive);  // fore-end
    b.Box({0, -0.028f, -0.505f}, {0.025f, 0.08f, 0.006f}, kPolymer, 0.002f);  // recoil pad
    b.Box({0, -0.035f, 0.08f}, {0.012f, 0.022f, 0.03f}, kSteel, 0.002f);      // magazine
    TriggerGroup(b, -0.02f, -0.01f, kSteel);
    b.Cylinder({0, y, -0.1f}, {0, y, 0.15f}, 0.019f, kSteel, 14);               // receiver
    // Barrel and brake are chained: 0.15 + 0.62 = 0.77 is where the brake starts, and 0.77 + 0.06
    // = 0.83 is the muzzle point. Lengthening the barrel means moving the brake, its ports and the
    // muzzle.
    b.Lathe({0, y, 0.15f}, {0, 0, 1}, {{0, 0.014f}, {0.25f, 0.011f}, {0.62f, 0.0085f}}, {kSteel}, 12);
    b.Lathe({0, y, 0.77f}, {0, 0, 1}, {{0, 0.013f}, {0.06f, 0.013f}, {0.06f, 0.006f}}, {kPolymer}, 12);
    for (int i = 0; i < 3; ++i) b.Box({0, y, 0.785f + 0.017f * i}, {0.0135f, 0.003f, 0.004f}, kSteel);  // brake ports
    // Folded bipod under the fore-end.
    for (float x : {-0.012f, 0.012f}) b.Cylinder({x, -0.03f, 0.42f}, {x, -0.035f, 0.2f}, 0.004f, kSteel, 6);
    b.Box({0, -0.025f, 0.43f}, {0.016f, 0.008f, 0.01f}, kSteel, 0.002f);
    // Scope on two rings: eyepiece bell, tube, turret, objective bell, blue lenses.
    const float sy = y + 0.065f;
    // The first two points share distance 0, with radii 0 and 0.021, and so close the eyepiece
    // with a flat disc. The length of 0.32 puts the front end at z = 0.22.
    b.Lathe({0, sy, -0.1f}, {0, 0, 1},
            {{0, 0.0}, {0.0f, 0.021f}, {0.06f, 0.021f}, {0.08f, 0.014f}, {0.22f, 0.014f}, {0.25f, 0.027f}, {0.32f, 0.027f}},
            {kPolymer, kPolymer, kPolymer, kPolymer, kPolymer, kPolymer}, 16);
    // Both lenses are thin discs that poke 1.5 mm out of the scope's ends; one flush with the
    // eyepiece disc would flicker against it.
    b.Cylinder({0, sy, -0.1015f}, {0, sy, -0.099f}, 0.017f, kLens, 14);
    b.Cylinder({0, sy, 0.2195f}, {0, sy, 0.2215f}, 0.023f, kLens, 14);
    b.Cylinder({0, sy + 0.012f, 0.05f}, {0, sy + 0.026f, 0.05f}, 0.009f, kPolymer, 10);
    b.Cylinder({0.012f, sy, 0.05f}, {0.024f, sy, 0.05f}, 0.008f, kPolymer, 10);
    for (float z : {-0.04f, 0.1f}) {
        b.Box({0, y + 0.04f, z}, {0.008f, 0.014f, 0.009f}, kSteel);
        b.Lathe({0, sy, z - 0.01f}, {0, 0, 1}, {{0, 0.017f}, {0.02f, 0.017f}}, {kSteel}, 14);
    }
    // Bolt with its handle and knob on the right: the breech.
    s.Cylinder({0, 0, -0.05f}, {0, 0, 0.03f}, 0.011f, kBright, 12);
    s.Cylinder({0.008f, 0, -0.03f}, {0.045f, -0.022f, -0.04f}, 0.0045f, kBright, 8);
    // Zero radius at both ends closes the knob, and distances from -0.011 to 0.011 centre it on
    // the given point, near the handle's tip. The axis runs outward and down, roughly along the
    // handle.
    s.Lathe({0.04f, -0.019f, -0.039f}, Vector3(0.9f, -0.45f, 0).normalized(),
            {{-0.011f, 0.0f}, {-0.008f, 0.008f}, {0.0f, 0.011f}, {0.008f, 0.008f}, {0.011f, 0.0f}}, {kPolymer}, 10);
    g.sliderPosition = {0, y, -0.07f};
    g.body = std::move(b.mesh), g.slider = std::move(s.mesh);
    g.muzzle = {0, y, 0.83f};
    g.leftHand = {-0.03f, -0.045f, 0.27f};
    g.hasScope = true;
    // This is the centre of the eyepiece's rear face, so it has to follow sy and the scope's start
    // at -0.1.
    g.scopeEye = {0, sy, -0.1f};
    return g;
}

GunModel GunCatalog::Shotgun() {
    GunModel g;
    MeshBuilder b, s;
    const float y = 0.04f;
    // Steel receiver, walnut stock and ribbed pump, tube magazine under the barrel.
    b.Box({0, 0.025f, 0.01f}, {0.021f, 0.037f, 0.11f}, kSteel, 0.005f);
    b.Block({{{-0.018f, -0.07f, -0.1f}, {0.018f, -0.07f, -0.1f}, {0.019f, -0.012f, -0.0f}, {-0.019f, -0.012f, -0.0f},
              {-0.018f, 0.0f, -0.1f}, {0.018f, 0.0f, -0.1f}, {0.019f, 0.055f, 0.0f}, {-0.019f, 0.055f, 0.0f}}},
            kWood);  // wrist with the grip
    b.Block({{{-0.022f, -0.12f, -0.46f}, {0.022f, -0.12f, -0.46f}, {0.018f, -0.07f, -0.1f}, {-0.018f, -0.07f, -0.1f},
              {-0.022f, 0.035f, -0.46f}, {0.022f, 0.035f, -0.46f}, {0.018f, 0.0f, -0.1f}, {-0.018f, 0.0f, -0.1f}}},
            kWood);
    b.Box({0, -0.043f, -0.465f}, {0.023f, 0.08f, 0.007f}, kPolymer, 0.003f);
    TriggerGroup(b, -0.01f, -0.005f, kSteel);
    b.Cylinder({0, y, 0.12f}, {0, y, 0.62f}, 0.0115f, kSteel, 14);
    b.Cylinder({0, y - 0.025f, 0.12f}, {0, y - 0.025f, 0.56f}, 0.011f, kSteel, 12);
    b.Box({0, y - 0.0125f, 0.565f}, {0.009f, 0.014f, 0.008f}, kSteel, 0.002f);  // magazine cap clamp
    b.Lathe({0, y + 0.0125f, 0.615f}, {0, 1, 0}, {{0, 0.003f}, {0.004f, 0.003f}}, {kBright}, 8);  // bead sight
    b.Box({0, y + 0.014f, 0.37f}, {0.003f, 0.003f, 0.25f}, kSteel * 0.7f);  // vent rib
    std::vector<Vector2> pump;
    std::vector<Color> pumpColors;
    // Nine points 20 mm apart alternate between the wide and the narrow radius. Even ones are
    // wide, so both ends are wide and four grooves lie between.
    for (int i = 0; i <= 8; ++i) {
        pump.push_back({0.02f * static_cast<float>(i), i % 2 ? 0.021f : 0.0235f});
        pumpColors.push_back(kDarkWood);
    }
    // The pump shares the magazine tube's axis at y - 0.025 and covers z 0.2 to 0.36. It goes into
    // b, so it is part of the fixed body; only the bolt is in s.
    b.Lathe({0, y - 0.025f, 0.2f}, {0, 0, 1}, pump, pumpColors, 14);
    // The bolt in the ejection port on the right: the breech.
    s.Box({0, 0, 0}, {0.004f, 0.012f, 0.03f}, kBright, 0.002f);
    s.Box({0.007f, 0.0f, 0.022f}, {0.005f, 0.004f, 0.005f}, kBright, 0.001f);
    g.sliderPosition = {0.019f, 0.04f, 0.02f};
    g.body = std::move(b.mesh), g.slider = std::move(s.mesh);
    g.muzzle = {0, y, 0.625f};
    // z = 0.28 is the middle of the pump, 0.2 + 0.08.
    g.leftHand = {-0.035f, -0.03f, 0.28f};
    return g;
}

}  // namespace guns
