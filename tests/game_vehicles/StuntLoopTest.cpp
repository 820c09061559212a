// The stunt lot's loop-the-loop, exactly as the city generator lays it out, driven by the shipped
// car on full throttle from a straight run-up: over the top and out on the far side, upright.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VehicleFixture.h"
#include "tools/city/CityGenerator.h"

using namespace engine;

namespace {

class StuntLoop : public test::VehicleFixture {
protected:
    void SetUp() override {
        VehicleFixture::SetUp();
        city = tools::CityGenerator::Generate();
        for (const tools::CityBox& b : city.boxes) {
            if (b.kind != "stunt_loop" && b.kind != "stunt_ramp" && b.name != "Lot_3_2") continue;
            Box(b.name, b.position, b.size, b.layer.c_str(), b.tag.c_str(),
                Quaternion::Euler(b.rotation.x, b.rotation.y, b.rotation.z));
            if (b.kind == "stunt_loop") {
                loopTop = std::max(loopTop, b.position.y + b.size.y * 0.5f);
                loopMinX = std::min(loopMinX, b.position.x);
                loopMaxX = std::max(loopMaxX, b.position.x);
            }
        }
        const tools::CityBox* lot = city.FindBox("Lot_3_2");
        ASSERT_TRUE(lot);
        // The streets and pavements around the lot, flattened to the lot's height: room to reach
        // speed before the run-up and to roll out after the run-out.
        Box("Surroundings", {lot->position.x, lot->position.y - 0.01f, lot->position.z}, {lot->size.x + 40.f, lot->size.y, 300.f},
            "Terrain", "Asphalt");
        Level();
    }
    void Controls(float h, float v) {
        Axis("Horizontal", h);
        Axis("Vertical", v);
    }

    tools::CityLayout city;
    float loopTop = -1e9f, loopMinX = 1e9f, loopMaxX = -1e9f;
};

// From a standstill this far (m) before the run-up's end, full throttle all the way.
class StuntLoopRunUp : public StuntLoop, public testing::WithParamInterface<float> {};

TEST_P(StuntLoopRunUp, ShippedCarGoesOverTheTopAndOutUpright) {
    const tools::CityBox* runUp = city.FindBox("StuntRunUp");
    const tools::CityBox* runOut = city.FindBox("StuntRunOut");
    ASSERT_TRUE(runUp && runOut);
    const float entryZ = runUp->position.z + runUp->size.z * 0.5f;
    // The loop winds sideways from the run-up's line to the run-out's; the car starts at the
    // helix angle so it meets the winding head on.
    const float shift = runOut->position.x - runUp->position.x;
    const float radius = (loopTop - city.kerbHeight) * 0.5f;
    const float centreY = city.kerbHeight + radius;
    const float helix = std::atan2(shift, 2.f * Mathf::PI * radius);
    const float run = GetParam();
    Vector3 start(runUp->position.x - run * std::sin(helix), city.kerbHeight + 0.05f, entryZ - run * std::cos(helix));
    Vehicle* car = Car(start, helix * Mathf::Rad2Deg);
    ASSERT_NE(car, nullptr);
    Frames(50);
    car->IsOn = true;
    float minUp = 1.f, maxY = -1e9f, entrySpeed = 0.f, turned = 0.f;
    bool entered = false, over = false;
    for (int f = 0; f < 600; ++f) {
        Vector3 p = car->transform()->position();
        // The driver keeps to the track's centre line, which moves across by `shift` as the car
        // goes round; the car's right stays along +x all the way round, so the same correction
        // holds upside down.
        if (entered) {
            float a = std::atan2(p.z - entryZ, centreY - p.y);
            if (a < 0.f) a = turned > 0.5f * Mathf::PI ? a + 2.f * Mathf::PI : 0.f;  // short of the foot: not yet turning
            if (!over && turned > 1.5f * Mathf::PI && a < 0.5f * Mathf::PI) over = true;
            turned = over ? 2.f * Mathf::PI : std::max(turned, a);
        }
        float wantX = runUp->position.x + shift * turned / (2.f * Mathf::PI);
        Controls(entered ? Mathf::Clamp(0.3f * (wantX - p.x) - 4.f * (car->transform()->forward().x - std::sin(helix)), -1.f, 1.f) : 0.f, 1.f);
        Frames(1);
        p = car->transform()->position();
        if (!entered && p.z > entryZ - 1.f) {
            entered = true;
            entrySpeed = car->rb->speed();
        }
        minUp = std::min(minUp, car->transform()->up().y);
        maxY = std::max(maxY, p.y);
        if (over && p.z > runOut->position.z + 3.f) break;
    }
    Frames(25);
    Vector3 end = car->transform()->position();
    SCOPED_TRACE(testing::Message() << "entry speed " << entrySpeed << " m/s, radius " << radius << " m, end (" << end.x
                                    << ", " << end.y << ", " << end.z << "), lowest up.y " << minUp << ", highest " << maxY);
    EXPECT_TRUE(entered);
    EXPECT_LT(minUp, -0.9f) << "upside down at the top";
    EXPECT_GT(maxY, loopTop - 3.f) << "over the top";
    EXPECT_GT(end.z, runOut->position.z) << "out on the far side";
    EXPECT_GT(end.x, runUp->position.x + runUp->size.x * 0.5f) << "on the run-out's line, clear of the way in";
    EXPECT_LT(end.y, city.kerbHeight + 1.5f) << "back on the ground";
    EXPECT_GT(car->transform()->up().y, 0.95f) << "upright";
}

INSTANTIATE_TEST_SUITE_P(FullThrottle, StuntLoopRunUp, testing::Values(15.f, 20.f, 30.f, 45.f, 60.f));

}  // namespace
