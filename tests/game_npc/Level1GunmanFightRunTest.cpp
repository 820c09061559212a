// An armed hostile of the shipped level1 beaten with fists and another run over with the car,
// each leaving a pistol on the pavement that the brawler takes up, and a breakable prop shot with
// a gun taken up in the alley, through the player's own input only (Level1FightFixture.h).
//
// How a player beats a gunman with fists: it stands and shoots from its attack distance, and
// once the brawler is within its back-off distance it walks backwards while shooting, slower
// than the brawler runs. So the brawler runs it down. A punch roots the brawler for its length
// while the gunman walks on: a combo thrown from a step off misses with its later blows, the
// uppercut above all, so the brawler throws only from close enough that the fist still reaches
// when the blow lands and chains the next blow while it is that close. Every ten seconds of
// fire the gunman stands still for two to reload and takes the whole combo. Meanwhile the
// giants walk at the brawler from the plaza, so the brawler keeps to their side of the gunman
// and it backs off away from them. It goes down within a minute of the level's start (often
// before its first reload); its bullets cost the player health, not its life. Its pistol lies on
// the pavement and is taken up at once, before the giants arrive: two steps off, the view
// brought roughly onto it, as a thumb does.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/Find.h"
#include "engine/scene/SceneDump.h"
#include "game/vehicles/Vehicle.h"
#include "game/weapons/DestructibleObject.h"
#include "game/weapons/Weapon.h"
#include "game_npc/Level1FightFixture.h"

namespace test {
namespace {

struct Blow {
    std::string line;  // the strike event's log line
    float damage;      // fill amount taken off the bar
    bool reloading;    // the gunman stood reloading when it landed
};

// A short account of the fight for a failure message.
std::string Account(const std::vector<Blow>& landed) {
    std::string out;
    for (const Blow& b : landed)
        out += (out.empty() ? "" : ", ") + b.line.substr(std::min<size_t>(b.line.size(), 16)) +  // after "Attacked with a "
               (b.reloading ? " (reloading)" : "");
    return out;
}


// Objects of the dump whose name is `name`, as the dump lists them.
std::vector<const nlohmann::json*> DumpedNamed(const nlohmann::json& dump, const std::string& name) {
    std::vector<const nlohmann::json*> found;
    for (const auto& o : dump["objects"])
        if (o.value("name", std::string()) == name) found.push_back(&o);
    return found;
}

bool DumpedAt(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
        if (o.value("path", std::string()) == path) return true;
    return false;
}

class Level1GunmanFight : public Level1Fight {
protected:
    // The armed hostile the shortest walk from where the player stands.
    AdvanceEnemyAttack* NearestGunman(float& length) {
        AdvanceEnemyAttack* found = nullptr;
        length = 1e9f;
        for (AdvanceEnemyAttack* a : engine::FindObjectsOfType<AdvanceEnemyAttack>()) {
            if (a->isCitizen || a->isCop || !a->weapon) continue;
            const float l = RouteLength(At(), a->transform()->position());
            if (l >= 0.f && l < length) length = l, found = a;
        }
        return found;
    }

    // Up to a pistol lying on the pavement as a player goes: to two steps off it, the view
    // brought roughly onto the gun (as a thumb does), until "Pick up weapon" would show. False
    // with the reason in `stuck`.
    bool ComeUpTo(engine::GameObject* dropped, float seconds) {
        engine::Transform* lying = dropped->transform()->Find("Lying");
        if (!lying) {
            stuck << dropped->transform()->Path() << " has no model lying on the ground";
            return false;
        }
        const Vector3 gunAt = lying->position();
        const Vector3 from = Vector3(At().x - gunAt.x, 0, At().z - gunAt.z).normalized();
        if (!FollowRoute(gunAt + from * 1.8f, 0.4f, seconds)) return false;
        Frames(10);
        const float standoff = Flat(At(), gunAt);
        if (!LookAt(gunAt, 0.3f)) return false;
        for (int f = 0; f < 30 && !Player()->ToPickupWeapon; ++f) Frames(1);
        Frames(1);  // the HUD's step after the player's
        if (!Player()->ToPickupWeapon) stuck << "the view on the pistol from " << standoff << " m does not meet it";
        return Player()->ToPickupWeapon;
    }

    // Loose pickups of the given template lying in the level.
    std::vector<Weapon*> Pickups(const std::string& root) const {
        std::vector<Weapon*> found;
        for (Weapon* w : engine::FindObjectsOfType<Weapon>())
            if ((w->gameObject()->name() == root || w->gameObject()->name() == root + "(Clone)") &&
                !w->gameObject()->markedForDestroy)
                found.push_back(w);
        return found;
    }

    // The one pickup of the template that was not lying there before: null unless exactly one
    // more lies there now.
    Weapon* DroppedSince(const std::string& root, const std::vector<Weapon*>& before) const {
        const std::vector<Weapon*> now = Pickups(root);
        if (now.size() != before.size() + 1) return nullptr;
        for (Weapon* w : now)
            if (std::find(before.begin(), before.end(), w) == before.end()) return w;
        return nullptr;
    }
};

TEST_F(Level1GunmanFight, AGunmanBackingOffIsRunDownAndPunchedOut) {
    ASSERT_TRUE(LoadLevel("level1"));
    float walk = 0.f;
    AdvanceEnemyAttack* brain = NearestGunman(walk);
    ASSERT_NE(brain, nullptr) << "an armed hostile the brawler can walk to";
    ASSERT_LT(walk, 60.f) << brain->transform()->Path() << " is the nearest";
    const std::string path = brain->transform()->Path();
    const std::string ragdoll = RootName(brain->enemyRagDol);
    const std::string gun = RootName(brain->weapon);
    ASSERT_FALSE(ragdoll.empty()) << path;
    ASSERT_FALSE(gun.empty()) << path;
    const int ragdollsBefore = Live(ragdoll);
    const std::vector<Weapon*> gunsBefore = Pickups(gun);
    engine::Image* bar = brain->enmyHealth.get();
    ASSERT_NE(bar, nullptr);
    int deathEvents = 0;
    brain->onEnemyDead.AddListener([&deathEvents] { ++deathEvents; });
    engine::Ref<engine::GameObject> alive(brain->gameObject());
    engine::Ref<AdvanceEnemyAttack> target(brain);

    // What each blow that landed did, and where the gunman last stood.
    std::vector<Blow> landed;
    float fill = bar->fillAmount();
    Vector3 lastSeen = brain->transform()->position();
    size_t lines = 0;
    std::string lastStrike;
    auto watch = [&] {
        const std::vector<std::string> said = log.Game();
        for (; lines < said.size(); ++lines)
            if (said[lines].rfind("Attacked with", 0) == 0) lastStrike = said[lines];
        if (!target) {
            // The killing blow: the bar went with its owner.
            landed.push_back({lastStrike, fill, false});
            return;
        }
        lastSeen = target->transform()->position();
        const float now = bar->fillAmount();
        if (now < fill - 1e-6f) landed.push_back({lastStrike, fill - now, target->isReloading > 10.f});
        fill = now;
    };

    // The giants walk at the brawler from the plaza all the while: the fight is driven away
    // from the nearest of them.
    auto giant = [this](Vector3& where) {
        float best = 1e9f;
        for (engine::GameObject* g : engine::FindGameObjectsWithTag("Main SH"))
            if (g->activeInHierarchy() && Flat(g->transform()->position(), At()) < best)
                best = Flat(g->transform()->position(), At()), where = g->transform()->position();
        return best < 1e8f;
    };
    int punches = 0;
    ASSERT_TRUE(PunchDown(target, 75.f, punches, watch, giant)) << stuck.str() << "; its bar at " << fill;
    SCOPED_TRACE(::testing::Message() << punches << " presses; landed: " << Account(landed));

    // The fight as it went.
    EXPECT_FALSE(alive) << "the gunman is gone once its bar is empty";
    EXPECT_FALSE(Player()->IsDead);
    EXPECT_LT(Player()->Health, 100.f) << "it shot back all the while";
    EXPECT_GT(Player()->Health, 0.f);
    int uppercuts = 0;
    for (const Blow& b : landed)
        if (b.line == "Attacked with a punch up" && b.damage > 0.2f) ++uppercuts;
    EXPECT_GE(uppercuts, 1) << "the combo's uppercut lands";
    EXPECT_GE(landed.size(), 4u) << "no single blow empties a full bar";

    // What it left: a ragdoll (in the dump too), its pistol on the ground once, no death event
    // (a punch kill raises none).
    EXPECT_EQ(Live(ragdoll), ragdollsBefore + 1) << "a ragdoll lies where it fell";
    const nlohmann::json dump = engine::SceneDump::ToJson(*scene);
    EXPECT_FALSE(DumpedAt(dump, path)) << path << " is out of the dump";
    const auto ragdolls = DumpedNamed(dump, ragdoll + "(Clone)");
    ASSERT_EQ(ragdolls.size(), static_cast<size_t>(ragdollsBefore + 1)) << "the dump lists the ragdoll";
    const nlohmann::json& body = *ragdolls.back();
    EXPECT_LT(std::hypot(body["position"][0].get<float>() - lastSeen.x, body["position"][2].get<float>() - lastSeen.z), 0.5f)
        << "at the gunman's place";
    ASSERT_EQ(Pickups(gun).size(), gunsBefore.size() + 1) << "its pistol drops once";
    Weapon* dropped = DroppedSince(gun, gunsBefore);
    ASSERT_NE(dropped, nullptr);
    EXPECT_LT(Flat(dropped->transform()->position(), lastSeen), 0.5f) << "where it fell";
    EXPECT_EQ(deathEvents, 0);
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());

    // The pistol taken up: "Pick up weapon" shows and Interact takes it, which unlocks the
    // hand's gun of its ID with its magazine added to the reserve. (Its staying after the
    // ragdoll goes is not waited for here: by then the giants are on the brawler.)
    const int id = dropped->WeaponSwitchID, rounds = dropped->BulletsAmounts;
    ASSERT_GT(rounds, 0);
    ASSERT_TRUE(id >= 0 && id < static_cast<int>(Player()->Weapons.size()));
    Weapon* held = Player()->Weapons[static_cast<size_t>(id)].get();
    ASSERT_NE(held, nullptr);
    const int reserve = held->TotalBullets, magazine = held->BulletsAmounts;
    EXPECT_FALSE(held->Unlocked) << "no gun bought or taken yet";
    engine::Ref<engine::GameObject> pistol(dropped->gameObject());
    ASSERT_TRUE(ComeUpTo(dropped->gameObject(), 10.f)) << stuck.str();
    ASSERT_NE(game->InteractText.get(), nullptr);
    EXPECT_TRUE(game->InteractText->gameObject()->activeInHierarchy());
    EXPECT_EQ(game->InteractText->text, "Pick up weapon");
    TapButton("Interact");
    EXPECT_FALSE(pistol) << "the pistol is taken from the pavement";
    EXPECT_EQ(Pickups(gun).size(), gunsBefore.size());
    EXPECT_TRUE(held->Unlocked);
    EXPECT_EQ(held->TotalBullets, reserve + rounds);
    EXPECT_EQ(held->BulletsAmounts, magazine) << "a pickup fills the reserve, not the magazine";
    EXPECT_EQ(Player()->weaponID(), -1) << "taking a gun does not put it in the hand";
    Frames(2);
    EXPECT_FALSE(Player()->ToPickupWeapon);
    EXPECT_EQ(game->InteractText->text, "");
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());

    Frames(160);  // the ragdoll's three seconds, counted from its fall or later
    EXPECT_EQ(Live(ragdoll), ragdollsBefore);
}

// The car parked by the start driven into the gunman nearest to it: the hit replaces it by its
// ragdoll and drops the same pistol, which the brawler, out of the car, takes up as above.
TEST_F(Level1GunmanFight, AGunmanRunOverByTheCarDropsAPistolThatIsTakenUp) {
    ASSERT_TRUE(LoadLevel("level1"));
    engine::GameObject* carObject = Find("Player Car");
    ASSERT_NE(carObject, nullptr);
    Vehicle* car = carObject->GetComponent<Vehicle>();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(MountBike(car)) << stuck.str();
    engine::Rigidbody* body = car->rb.get();
    ASSERT_NE(body, nullptr);

    float walk = 0.f;
    AdvanceEnemyAttack* brain = NearestGunman(walk);
    ASSERT_NE(brain, nullptr);
    const std::string gun = RootName(brain->weapon);
    const std::vector<Weapon*> gunsBefore = Pickups(gun);
    engine::Ref<AdvanceEnemyAttack> target(brain);
    Vector3 lastSeen = brain->transform()->position();
    Vector3 corner;
    bool hit = false;
    int slow = 0, reverse = 0;
    float steer = 0.f;
    for (int f = 0; f < 40.f / kStep; ++f) {
        if (!target || target->gameObject()->markedForDestroy) {
            hit = true;
            break;
        }
        lastSeen = target->transform()->position();
        const Vector3 at = car->transform()->position();
        Vector3 aim = lastSeen;
        if (Flat(at, lastSeen) > 10.f && NextCorner(at, lastSeen, corner)) aim = corner;
        const Vector3 fwd = car->transform()->forward();
        const float want = std::atan2(aim.x - at.x, aim.z - at.z) * engine::Mathf::Rad2Deg;
        const float have = std::atan2(fwd.x, fwd.z) * engine::Mathf::Rad2Deg;
        if (reverse > 0) {
            // Backing off a kerb or a wall, wheels turned the other way.
            --reverse;
            engine::InputFeed::VirtualAxis("Horizontal", -steer);
            engine::InputFeed::VirtualAxis("Vertical", -0.6f);
        } else {
            steer = std::clamp(engine::Mathf::DeltaAngle(have, want) / 30.f, -1.f, 1.f);
            engine::InputFeed::VirtualAxis("Horizontal", steer);
            engine::InputFeed::VirtualAxis("Vertical", body->speed() < 7.f ? 0.6f : 0.f);
            slow = body->speed() < 1.f ? slow + 1 : 0;
            if (slow > 40) slow = 0, reverse = 60;
        }
        Frames(1);
    }
    engine::InputFeed::VirtualAxis("Horizontal", 0);
    engine::InputFeed::VirtualAxis("Vertical", 0);
    ASSERT_TRUE(hit) << "the car stopped at (" << car->transform()->position().x << ", " << car->transform()->position().z
                     << "), the gunman at (" << lastSeen.x << ", " << lastSeen.z << ")";
    ASSERT_EQ(Pickups(gun).size(), gunsBefore.size() + 1) << "its pistol drops once";
    Weapon* dropped = DroppedSince(gun, gunsBefore);
    ASSERT_NE(dropped, nullptr);
    EXPECT_LT(Flat(dropped->transform()->position(), lastSeen), 1.f) << "where it was struck";

    engine::InputFeed::VirtualButtonDown("Next");
    for (int s = 0; s < 200 && body->speed() > 0.5f; ++s) Frames(1);
    engine::InputFeed::VirtualButtonUp("Next");
    Frames(5);
    TapButton("Interact");
    Frames(40);
    ASSERT_FALSE(Player()->IsDriving);

    Weapon* held = Player()->Weapons.at(static_cast<size_t>(dropped->WeaponSwitchID)).get();
    ASSERT_NE(held, nullptr);
    const int reserve = held->TotalBullets, rounds = dropped->BulletsAmounts;
    engine::Ref<engine::GameObject> pistol(dropped->gameObject());
    ASSERT_TRUE(ComeUpTo(dropped->gameObject(), 15.f)) << stuck.str();
    EXPECT_EQ(game->InteractText->text, "Pick up weapon");
    TapButton("Interact");
    EXPECT_FALSE(pistol);
    EXPECT_TRUE(held->Unlocked);
    EXPECT_EQ(held->TotalBullets, reserve + rounds);
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
}

TEST_F(Level1Fight, ThePistolTakenUpInTheAlleyBreaksTheNearestPropWithAShot) {
    ASSERT_TRUE(LoadLevel("level1"));
    engine::GameObject* loose = Find("Weapons/Pistol");
    ASSERT_NE(loose, nullptr);
    Weapon* lying = loose->GetComponent<Weapon>();
    ASSERT_NE(lying, nullptr);
    const int id = lying->WeaponSwitchID;
    Weapon* held = Player()->Weapons.at(static_cast<size_t>(id)).get();
    ASSERT_NE(held, nullptr);
    ASSERT_TRUE(TakeUp(loose, BoxCentre(loose) - Vector3(0, 0, 1.2f))) << stuck.str();
    TapButton("Next");
    Frames(60);
    ASSERT_EQ(Player()->weaponID(), id);
    ASSERT_TRUE(Player()->IsArmed);

    // The breakable prop the shortest walk away, shot from a few steps off.
    DestructibleObject* prop = nullptr;
    float best = 1e9f;
    for (DestructibleObject* d : engine::FindObjectsOfType<DestructibleObject>()) {
        if (d->IsFractured) continue;
        const float l = RouteLength(At(), d->transform()->position());
        if (l >= 0.f && l < best) best = l, prop = d;
    }
    ASSERT_NE(prop, nullptr);
    ASSERT_LT(best, 80.f) << prop->transform()->Path();
    const std::string propPath = prop->transform()->Path();
    const std::string pieces = RootName(prop->FracturedObject);
    ASSERT_FALSE(pieces.empty()) << propPath;
    const int piecesBefore = Live(pieces);
    engine::Ref<engine::GameObject> whole(prop->gameObject());
    const Vector3 propAt = BoxCentre(prop->gameObject());
    ASSERT_TRUE(FollowRoute(prop->transform()->position(), 5.f, 40.f)) << stuck.str();
    Frames(20);
    ASSERT_TRUE(LookAt(propAt, 0.1f)) << stuck.str();
    ASSERT_TRUE(whole) << propPath << " still stands when the first shot goes";
    const int magazine = held->BulletsAmounts;
    int shots = 0;
    for (; shots < 3 && whole; ++shots) {
        TapButton("Fire1");
        Frames(20);
    }
    EXPECT_FALSE(whole) << propPath << " broke under fire";
    EXPECT_EQ(held->BulletsAmounts, magazine - shots) << "one bullet a tap";
    EXPECT_EQ(Live(pieces), piecesBefore + 1) << "its broken version in its place";
    EXPECT_TRUE(log.Diagnostics().empty()) << ::testing::PrintToString(log.Diagnostics());
}

}  // namespace
}  // namespace test
