// Rect layout: anchors, pivots and positions resolved to screen rectangles at two screen sizes,
// and screen points mapped back into a rectangle's own space.
#include <cmath>

#include "UIFixture.h"
#include "engine/render/Camera.h"

using namespace engine;

namespace {

using LayoutTest = test::UIFixture;

// Takes edges in the order left, bottom, right, top. The tolerance of 0.02 px absorbs float error
// from scales such as 2/3.
void ExpectRect(const Rect& r, float x0, float y0, float x1, float y1, const std::string& what) {
    EXPECT_NEAR(r.xMin(), x0, 0.02f) << what;
    EXPECT_NEAR(r.yMin(), y0, 0.02f) << what;
    EXPECT_NEAR(r.xMax(), x1, 0.02f) << what;
    EXPECT_NEAR(r.yMax(), y1, 0.02f) << what;
}

// The resolved size on each axis is the anchor span plus size, so a stretched axis uses a negative
// size as a margin: 2340 - 40 = 2300. The pivot is placed at pos from the anchors. In the first
// case the right edge is 2340 - 20 = 2320 and the left edge 2320 - 200 = 2120.
struct LayoutCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    // Expected screen rectangles (px) on a 2340x1080 phone (scale 1, canvas 2340 wide) and on a
    // 1280x720 window (scale 2/3, canvas 1920x1080).
    float phone[4];
    // Left, bottom, right, top, written in the table as canvas units times 2/3 so the unscaled
    // numbers stay readable.
    float window[4];
};

// The top bar traced on the phone: width 2340 - 100 = 2240 centred on 1170 gives 50..2290; its top
// is 1080 - 10 = 1070 and its bottom 1070 - 80 = 990. The window's canvas is 1920 wide, so the
// same bar runs 50..1870 before scaling.
const LayoutCase kLayoutCases[] = {
    {"lower-right corner, pivot at the corner", {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100},
     {2120, 20, 2320, 120}, {1700.f * 2 / 3, 20.f * 2 / 3, 1900.f * 2 / 3, 120.f * 2 / 3}},
    {"centre anchors, centred pivot, offset", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -50}, {300, 200},
     {1120, 390, 1420, 590}, {910.f * 2 / 3, 390.f * 2 / 3, 1210.f * 2 / 3, 590.f * 2 / 3}},
    {"stretched both ways with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40},
     {20, 20, 2320, 1060}, {20.f * 2 / 3, 20.f * 2 / 3, 1900.f * 2 / 3, 1060.f * 2 / 3}},
    {"top bar stretched horizontally, pivot on its top edge", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-100, 80},
     {50, 990, 2290, 1070}, {50.f * 2 / 3, 990.f * 2 / 3, 1870.f * 2 / 3, 1070.f * 2 / 3}},
    {"upper-left corner, pivot at the lower-left", {0, 1}, {0, 1}, {0, 0}, {30, -130}, {100, 100},
     {30, 950, 130, 1050}, {30.f * 2 / 3, 950.f * 2 / 3, 130.f * 2 / 3, 1050.f * 2 / 3}},
};

TEST_F(LayoutTest, AnchorsAndPivotsAtTwoScreenSizes) {
    Canvas* canvas = MakeCanvas();
    for (const LayoutCase& c : kLayoutCases) {
        RectTransform* rt = MakeRect(c.name, canvas->gameObject(), c.anchorMin, c.anchorMax, c.pivot, c.pos, c.size);
        // The screen changes after the element exists, so the rectangle has to be resolved from
        // the current size and not from the one it was made under.
        SetScreen(2340, 1080);
        // The scale stays 1 although 2340 / 1920 is about 1.22: extra width makes the canvas
        // wider, not its contents larger.
        EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.0f);
        ExpectRect(rt->GetScreenRect(), c.phone[0], c.phone[1], c.phone[2], c.phone[3], std::string(c.name) + " (phone)");
        SetScreen(1280, 720);
        EXPECT_NEAR(canvas->scaleFactor(), 2.0f / 3.0f, 1e-6f);
        ExpectRect(rt->GetScreenRect(), c.window[0], c.window[1], c.window[2], c.window[3],
                   std::string(c.name) + " (window)");
    }
}

TEST_F(LayoutTest, ChildrenFollowTheirParentsRectangleScaleAndRotation) {
    Canvas* canvas = MakeCanvas();
    SetScreen(1920, 1080);
    RectTransform* panel = MakeRect("Panel", canvas->gameObject(), {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 100});
    RectTransform* child = MakeRect("Child", panel->gameObject(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50});
    // The panel covers 1700..1900 by 20..120, and the child starts 10 units in from its lower-left
    // corner.
    ExpectRect(child->GetScreenRect(), 1710, 30, 1760, 80, "child of the corner panel");
    // Stretched child fills its parent minus sizeDelta.
    RectTransform* fill = MakeRect("Fill", panel->gameObject(), {0, 0}, {0.5f, 1}, {0, 0}, {0, 0}, {0, 0});
    // Anchors from 0 to 0.5 span half of the panel's 200 units, and a zero size adds nothing.
    ExpectRect(fill->GetScreenRect(), 1700, 20, 1800, 120, "left half of the panel");
    // Twice the scale about the panel's pivot (its lower-right corner).
    panel->transform()->SetLocalScale({2, 2, 1});
    // The pivot (1900, 20) stays put while the panel grows left to 1500. The child's offset
    // doubles from 10 to 20 and its side from 50 to 100, giving 1520..1620 by 40..140.
    ExpectRect(child->GetScreenRect(), 1900 - 400 + 20, 20 + 20, 1900 - 400 + 120, 20 + 120, "scaled panel");
    // Scale is reset so that the turn below is measured on its own.
    panel->transform()->SetLocalScale({1, 1, 1});
    // A quarter turn about the pivot: the panel now extends up from the corner.
    panel->transform()->SetLocalEulerAngles({0, 0, 90});
    Rect turned = panel->GetScreenRect();
    // The screen rectangle is the upright box around the turned panel, so 200x100 becomes 100x200.
    EXPECT_NEAR(turned.width, 100.0f, 0.01f);
    EXPECT_NEAR(turned.height, 200.0f, 0.01f);
}

TEST_F(LayoutTest, SetSizeAndScreenPositionMoveTheElementWhereAsked) {
    Canvas* canvas = MakeCanvas();
    SetScreen(1280, 720);
    RectTransform* rt = MakeRect("Pointer", canvas->gameObject(), {0.2f, 0.2f}, {0.4f, 0.4f}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Axis 0 is the width. The anchors already span 0.2 * 1920 = 384 units, so sizeDelta must
    // become 500 - 384 = 116; storing 500 there would give a width of 884.
    rt->SetSizeWithCurrentAnchors(0, 500);
    EXPECT_NEAR(rt->rect().width, 500.0f, 1e-3f);
    EXPECT_NEAR(rt->sizeDelta.x, 500.0f - 0.2f * 1920.0f, 1e-3f);
    // The point is in screen pixels, so the 2/3 scale and the anchors have to be undone before it
    // can be stored; reading it back checks the round trip.
    ASSERT_TRUE(rt->SetScreenPosition({1000, 100}));
    EXPECT_NEAR(rt->screenPosition().x, 1000.0f, 0.01f);
    EXPECT_NEAR(rt->screenPosition().y, 100.0f, 0.01f);
    // A position that is not a number is refused with a message naming the element.
    EXPECT_FALSE(rt->SetScreenPosition({NAN, 0}));
    EXPECT_TRUE(log.HasDiagnosticContaining("Pointer"));
}

TEST_F(LayoutTest, PixelAdjustedRectSitsOnWholePixels) {
    Canvas* canvas = MakeCanvas();
    SetScreen(1280, 720);  // scale 2/3: most canvas units fall between pixels
    RectTransform* rt = MakeRect("Icon", canvas->gameObject(), {0, 0}, {0, 0}, {0, 0}, {10, 10}, {101, 101});
    Rect adjusted = rt->GetPixelAdjustedRect();
    const float s = canvas->scaleFactor();
    for (float edge : {adjusted.xMin(), adjusted.xMax()}) {
        // Converts a local edge to screen pixels: its distance from the unadjusted left edge, plus
        // that edge's own place at 10 units. The left edge sits at 6.67 px and has to move to a
        // whole pixel; the right one, 111 * 2/3 = 74, is already there.
        const float px = (edge - rt->rect().xMin()) * s + 10.0f * s;
        EXPECT_NEAR(px, std::round(px), 1e-3f);
    }
    // One pixel is 1 / s = 1.5 canvas units, the most the width may change.
    EXPECT_NEAR(adjusted.width, 101.0f, 1.0f / s);
}

TEST_F(LayoutTest, ScreenPointToLocalWithTheStickPivotAtTheLowerRight) {
    Canvas* canvas = MakeCanvas();
    // The stick's background: pivot at its lower-right corner, so local x runs -w..0 and y 0..h.
    RectTransform* bg = MakeRect("Background", canvas->gameObject(), {0, 0}, {0, 0}, {1, 0}, {500, 100}, {400, 300});
    struct Row {
        int w, h;
        Vector2 canvasPoint;  // canvas units from the lower-left of the canvas
        Vector2 local;
        Vector2 stick;        // (2 p.x + 1, 2 p.y - 1) as the stick computes it
    };
    // First row: (300, 250) minus the pivot (500, 100) is (-200, 150). Divided by 400x300 that is
    // (-0.5, 0.5), which the stick formula turns into (0, 0), the centre.
    const Row rows[] = {
        {1920, 1080, {300, 250}, {-200, 150}, {0, 0}},
        {1920, 1080, {100, 100}, {-400, 0}, {-1, -1}},
        {1920, 1080, {500, 400}, {0, 300}, {1, 1}},
        {1280, 720, {400, 175}, {-100, 75}, {0.5f, -0.5f}},
        {1280, 720, {700, 100}, {200, 0}, {2, -1}},  // outside to the right: not clamped here
    };
    for (const Row& r : rows) {
        SetScreen(r.w, r.h);
        const float s = canvas->scaleFactor();
        Vector2 local;
        // canvasPoint * s is the screen position in pixels. The result is in canvas units again,
        // so equal canvas points give equal local points at both screen sizes.
        ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(bg, r.canvasPoint * s, nullptr, local));
        EXPECT_NEAR(local.x, r.local.x, 0.01f);
        EXPECT_NEAR(local.y, r.local.y, 0.01f);
        const Rect rect = bg->rect();
        const Vector2 p(local.x / rect.width, local.y / rect.height);
        // With the pivot at the lower right, p.x runs -1..0 and p.y 0..1, hence + 1 on one axis
        // and - 1 on the other to reach -1..1. A different pivot would need different offsets.
        EXPECT_NEAR(2 * p.x + 1, r.stick.x, 1e-4f);
        EXPECT_NEAR(2 * p.y - 1, r.stick.y, 1e-4f);
    }
}

TEST_F(LayoutTest, ScreenPointToLocalFailsWhenItCannotMap) {
    Canvas* canvas = MakeCanvas();
    RectTransform* rt = MakeRect("Box", canvas->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    // A marker value that each failing call below must leave alone.
    Vector2 local(7, 7);

    // Each cause of failure is undone before the next is set up, so that every refusal has a
    // single reason.
    canvas->gameObject()->SetActive(false);
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {960, 540}, nullptr, local));
    canvas->gameObject()->SetActive(true);

    // With an x scale of 0 the transform has no inverse, so no local x can be worked out.
    rt->transform()->SetLocalScale({0, 1, 1});  // squashed to a line
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {960, 540}, nullptr, local));
    rt->transform()->SetLocalScale({1, 1, 1});

    // The view ray runs parallel to the rectangle's plane and never crosses it.
    rt->transform()->SetLocalEulerAngles({0, 90, 0});  // seen edge-on
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {960, 540}, nullptr, local));
    rt->transform()->SetLocalEulerAngles({0, 0, 0});

    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(nullptr, {0, 0}, nullptr, local));
    EXPECT_TRUE(log.HasDiagnosticContaining("no rectangle"));
    EXPECT_EQ(local, Vector2(7, 7));  // untouched by every failure

    // The same rectangle maps again once restored, which shows the refusals came from the changes
    // above: 970 - 960 = 10 and 530 - 540 = -10.
    EXPECT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {970, 530}, nullptr, local));
    EXPECT_NEAR(local.x, 10.0f, 1e-3f);
    EXPECT_NEAR(local.y, -10.0f, 1e-3f);
}

TEST_F(LayoutTest, WorldCanvasMapsThroughItsCamera) {
    SetScreen(1280, 720);
    GameObject* camGo = Make("Camera");
    camGo->transform()->SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();

    Canvas* canvas = MakeCanvas("HealthBar");
    canvas->renderMode = RenderMode::WorldSpace;
    // The mapping calls below pass no camera, so the ray has to come from this field.
    canvas->worldCamera = cam;
    auto* crt = canvas->GetComponent<RectTransform>();
    crt->sizeDelta = {200, 100};
    canvas->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});  // 2 m x 1 m

    Vector2 local;
    // The screen centre looks straight along the camera's axis and meets the canvas at its origin.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(crt, {640, 360}, nullptr, local));
    EXPECT_NEAR(local.x, 0.0f, 1e-3f);
    EXPECT_NEAR(local.y, 0.0f, 1e-3f);
    // The canvas's right edge (1 m right of centre, 10 m ahead) projects where the camera says.
    Vector3 edge = cam->WorldToScreenPoint({1, 0, 0});
    // The expected pixel comes from the camera, so the test does not depend on its field of view.
    // One metre at a scale of 0.01 is 100 units, half of the canvas width of 200.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(crt, {edge.x, edge.y}, nullptr, local));
    EXPECT_NEAR(local.x, 100.0f, 0.05f);

    // Behind the camera: the ray never meets the canvas in front of it.
    canvas->transform()->SetPosition({0, 0, -20});
    // At z -20 the canvas is 10 m behind the camera, so its plane could only be met by following
    // the ray backwards.
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(crt, {640, 360}, nullptr, local));
    canvas->transform()->SetPosition({0, 0, 0});
    // No camera at all.
    canvas->worldCamera = nullptr;
    // Clearing the field alone would still leave an active camera in the scene; both go, so that
    // nothing can supply a ray.
    camGo->SetActive(false);
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(crt, {640, 360}, nullptr, local));
}

}  // namespace
