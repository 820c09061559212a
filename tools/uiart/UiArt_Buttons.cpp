// The round touch buttons: one glyph per action on the shared disc, rim colour by kind of action
// (red fire and brake, amber weapon handling, green movement boosts and pick-ups, cyan body
// moves, blue vehicle, steel for the driving arrows).
#include <cmath>

#include "tools/uiart/ArtStyle.h"
#include "tools/uiart/Sdf.h"
#include "tools/uiart/UiArt.h"

namespace tools {

using engine::Color;
using engine::Vector2;
using namespace sdf;

namespace {

constexpr int kButton = 128;  // px at 1920x1080: a thumb-sized button of ~13 mm on a 6" phone
constexpr float kPi = 3.14159265f;

float roundedPolygon(Vector2 p, const std::vector<Vector2>& v, float r) { return Polygon(p, v) - r; }

// An arrowhead whose tip is at `tip`, pointing along unit `dir`.
float arrowHead(Vector2 p, Vector2 tip, Vector2 dir, float length, float halfWidth) {
    const Vector2 n(-dir.y, dir.x), base = tip - dir * length;
    return roundedPolygon(p, {tip, base + n * halfWidth, base - n * halfWidth}, 1.5f);
}

// A circular arrow of radius r from angle a0 to a1 (radians, counter-clockwise), head at a1.
float circularArrow(Vector2 p, Vector2 c, float r, float a0, float a1, float half) {
    const float body = Arc(p, c, r, a0, a1 - 0.25f) - half;
    const Vector2 end = c + Vector2(std::cos(a1 - 0.25f), std::sin(a1 - 0.25f)) * r;
    const Vector2 dir(-std::sin(a1), std::cos(a1));
    return Unite(body, arrowHead(p, end + dir * 13.0f, dir, 16.0f, 12.0f));
}

float pistol(Vector2 p) {
    float d = Box(p, Vector2(2, 12), Vector2(28, 8.5f), 2.5f);                        // slide
    d = Unite(d, roundedPolygon(p, {{-25, 5}, {-9, 5}, {-14, -27}, {-29, -27}}, 2.5f));  // grip
    d = Unite(d, Arc(p, Vector2(-2, 3), 8.5f, kPi, 2 * kPi) - 2.6f);                     // trigger guard
    d = Unite(d, Segment(p, Vector2(-2, 3), Vector2(-4, -3)) - 2.4f);                    // trigger
    return d;
}

float muzzleFlash(Vector2 p) {
    std::vector<Vector2> star;
    const Vector2 c(40, 12);
    for (int i = 0; i < 10; ++i) {
        const float a = static_cast<float>(i) * kPi / 5.0f;
        const float r = i % 2 == 0 ? 13.0f : 5.5f;
        star.push_back(c + Vector2(std::cos(a), std::sin(a)) * r);
    }
    return Polygon(p, star);
}

float aim(Vector2 p) {
    float d = Ring(p, Vector2(0, 0), 23, 3.6f);
    for (int i = 0; i < 4; ++i) {
        const float a = static_cast<float>(i) * kPi * 0.5f;
        const Vector2 u(std::cos(a), std::sin(a));
        d = Unite(d, Segment(p, u * 13.0f, u * 36.0f) - 3.6f);
    }
    return Unite(d, Circle(p, Vector2(0, 0), 4.0f));
}

float jump(Vector2 p) {
    float d = arrowHead(p, Vector2(0, 34), Vector2(0, 1), 24, 21);
    d = Unite(d, Box(p, Vector2(0, -4), Vector2(6.5f, 10), 1.5f));
    d = Unite(d, Segment(p, Vector2(-26, -27), Vector2(26, -27)) - 4.5f);
    return d;
}

// A figure in motion: head and limbs as strokes.
float figure(Vector2 p, Vector2 head, float headR, const std::vector<std::vector<Vector2>>& limbs, float half) {
    float d = Circle(p, head, headR);
    for (const auto& l : limbs) d = Unite(d, Polyline(p, l) - half);
    return d;
}

float run(Vector2 p) {
    return figure(p, Vector2(9, 27), 7.5f,
                  {{{5, 15}, {-3, -5}},                  // torso
                   {{4, 12}, {15, 5}, {24, 13}},         // front arm
                   {{4, 12}, {-8, 9}, {-16, -1}},        // back arm
                   {{-3, -5}, {11, -13}, {7, -32}},      // front leg
                   {{-3, -5}, {-12, -18}, {-28, -19}}},  // back leg
                  4.8f);
}

float roll(Vector2 p) {
    // A body tucked into a ball, rolling right along the ground: the turn arrow over it and
    // speed lines behind.
    const Vector2 ball(6, -10);
    float d = Circle(p, ball, 14.0f);
    // Mirrored: the arrow turns clockwise, the way a ball rolling right spins.
    d = Unite(d, circularArrow(Vector2(2 * ball.x - p.x, p.y), ball, 25, kPi * 0.12f, kPi * 0.92f, 4.2f));
    d = Unite(d, Segment(p, Vector2(-30, -34), Vector2(30, -34)) - 3.0f);
    d = Unite(d, Segment(p, Vector2(-34, -14), Vector2(-20, -14)) - 3.0f);
    d = Unite(d, Segment(p, Vector2(-30, -24), Vector2(-16, -24)) - 3.0f);
    return d;
}

float crouch(Vector2 p) {
    float d = figure(p, Vector2(4, 19), 7.5f,
                     {{{0, 8}, {-12, -6}},                 // torso, bent forward
                      {{-1, 5}, {13, 0}},                  // arm
                      {{-12, -6}, {8, -11}, {6, -30}},     // front leg
                      {{-12, -6}, {-14, -30}}},            // back shin
                     4.8f);
    return Unite(d, Segment(p, Vector2(-26, -34), Vector2(24, -34)) - 3.0f);
}

float reload(Vector2 p) {
    return Unite(circularArrow(p, Vector2(0, 0), 24, 0.35f, kPi - 0.15f, 4.5f),
                 circularArrow(p, Vector2(0, 0), 24, kPi + 0.35f, 2 * kPi - 0.15f, 4.5f));
}

float pickUp(Vector2 p) {
    // An open hand reaching down.
    float d = Box(p, Vector2(1, -6), Vector2(15, 14), 6);
    const float xs[4] = {-10.5f, -3.5f, 3.5f, 10.5f};
    const float tops[4] = {20, 27, 27, 21};
    for (int i = 0; i < 4; ++i) {
        const float x = xs[i] + 1.0f;
        d = Unite(d, Segment(p, Vector2(x, -2), Vector2(x, tops[i])) - 3.4f);
    }
    d = Unite(d, Segment(p, Vector2(-12, -12), Vector2(-24, 6)) - 4.2f);
    // The gaps between the fingers keep them apart at small sizes.
    for (int i = 0; i < 3; ++i) {
        const float x = (xs[i] + xs[i + 1]) * 0.5f + 1.0f;
        d = Subtract(d, Segment(p, Vector2(x, 3), Vector2(x, 40)) - 0.6f);
    }
    return d;
}

float drive(Vector2 p) {
    float d = Ring(p, Vector2(0, 0), 26, 5.0f);
    d = Unite(d, Circle(p, Vector2(0, 0), 8.5f));
    d = Unite(d, Segment(p, Vector2(0, 0), Vector2(-26, 3)) - 4.5f);
    d = Unite(d, Segment(p, Vector2(0, 0), Vector2(26, 3)) - 4.5f);
    d = Unite(d, Segment(p, Vector2(0, 0), Vector2(0, -26)) - 4.5f);
    return d;
}

float skip(Vector2 p, float dir) {
    // dir +1: next (points right), -1: previous.
    const Vector2 q(p.x * dir, p.y);
    float d = roundedPolygon(q, {{-18, -19}, {-18, 19}, {10, 0}}, 3.0f);
    return Unite(d, Box(q, Vector2(19, 0), Vector2(4.5f, 20), 2));
}

float triangleArrow(Vector2 p, float angle) {
    const Vector2 q = Rotate(p, Vector2(0, 0), angle);
    return roundedPolygon(q, {{-15, -25}, {-15, 25}, {21, 0}}, 3.5f);
}

// The dashboard brake lamp: "(!)" in a ring.
float brake(Vector2 p) {
    float d = Ring(p, Vector2(0, 0), 20, 4.0f);
    d = Unite(d, Arc(p, Vector2(0, 0), 31, kPi * 0.72f, kPi * 1.28f) - 4.0f);
    d = Unite(d, Arc(p, Vector2(0, 0), 31, -kPi * 0.28f, kPi * 0.28f) - 4.0f);
    d = Unite(d, Segment(p, Vector2(0, 9), Vector2(0, -2)) - 3.8f);
    return Unite(d, Circle(p, Vector2(0, -10), 3.8f));
}

// A speedometer with its needle swung toward the top of the scale.
float gas(Vector2 p) {
    const Vector2 c(0, -6);
    float d = Arc(p, c, 28, -kPi * 0.2f, kPi * 1.2f) - 4.0f;
    for (int i = 0; i <= 4; ++i) {
        const float a = kPi * 1.2f - static_cast<float>(i) * kPi * 1.4f / 4.0f;
        const Vector2 u(std::cos(a), std::sin(a));
        d = Unite(d, Segment(p, c + u * 16.0f, c + u * 21.0f) - 2.6f);
    }
    const Vector2 needle(std::cos(kPi * 0.22f), std::sin(kPi * 0.22f));
    d = Unite(d, Segment(p, c, c + needle * 22.0f) - 3.4f);
    return Unite(d, Circle(p, c, 6.5f));
}

void add(std::vector<SpriteArt>& out, const char* name, const Color& rim, const ArtStyle::Shape& glyph) {
    SpriteArt s;
    s.Name = name;
    s.Image = ArtStyle::ButtonDisc(kButton, rim);
    if (glyph) ArtStyle::Glyph(s.Image, glyph);
    out.push_back(std::move(s));
}

}  // namespace

void UiArt::AddButtons(std::vector<SpriteArt>& out) {
    add(out, "ButtonFire", ArtStyle::kRed, [](Vector2 p) { return Unite(pistol(p + Vector2(6, 4)), muzzleFlash(p + Vector2(6, 4))); });
    add(out, "ButtonAim", ArtStyle::kAmber, aim);
    add(out, "ButtonJump", ArtStyle::kGreen, jump);
    add(out, "ButtonRun", ArtStyle::kGreen, run);
    add(out, "ButtonRoll", ArtStyle::kCyan, roll);
    add(out, "ButtonCrouch", ArtStyle::kCyan, crouch);
    add(out, "ButtonReload", ArtStyle::kAmber, reload);
    add(out, "ButtonPickUp", ArtStyle::kGreen, pickUp);
    add(out, "ButtonDrive", ArtStyle::kBlue, drive);
    add(out, "ButtonNextWeapon", ArtStyle::kAmber, [](Vector2 p) { return skip(p, 1.0f); });
    add(out, "ButtonPreviousWeapon", ArtStyle::kAmber, [](Vector2 p) { return skip(p, -1.0f); });
    add(out, "ButtonLeft", ArtStyle::kSteel, [](Vector2 p) { return triangleArrow(p, kPi); });
    add(out, "ButtonRight", ArtStyle::kSteel, [](Vector2 p) { return triangleArrow(p, 0); });
    add(out, "ButtonForward", ArtStyle::kSteel, [](Vector2 p) { return triangleArrow(p, kPi * 0.5f); });
    add(out, "ButtonBack", ArtStyle::kSteel, [](Vector2 p) { return triangleArrow(p, -kPi * 0.5f); });
    add(out, "ButtonBrake", ArtStyle::kRed, brake);
    add(out, "ButtonGas", ArtStyle::kGreen, gas);

    // A blank disc for buttons whose face is text or another image; its border keeps the round
    // ends when it is sliced into a pill.
    SpriteArt round;
    round.Name = "ButtonRound";
    round.Image = ArtStyle::ButtonDisc(kButton, ArtStyle::kSteel, true);
    round.Border = {60, 60, 60, 60};
    out.push_back(std::move(round));
}

}  // namespace tools
