// The coin balance and the purchases agree whenever the process dies: a child process buys
// and refunds in a loop, flushing after each step as the frame's end does, and is killed at a
// random moment; the store file it leaves must hold coins = start - the prices of what it owns.
// BRAWLER_KILL_TRIALS sets the number of trials (bench/store_kills.sh runs many more).
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/storage/PreferenceDatabase.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"
#include "MenuFixture.h"

using namespace engine;
namespace K = PreferenceKeys;

namespace {

constexpr int kStartCoins = 1'000'000;

struct Item {
    std::string key;
    int price;
};

std::vector<Item> Items() {
    std::vector<Item> items;
    for (int i = 1; i <= MenuHolder::kLastPlayer; ++i) items.push_back({K::PlayerBought(i), i * K::PricePerIndex});
    for (int i = 1; i <= MenuHolder::kLastWeapon; ++i) items.push_back({K::WeaponBought(i), i * K::PricePerIndex});
    return items;
}

[[noreturn]] void BuyAndRefundForever(const std::filesystem::path& dir) {
    if (!PreferenceStore::Open(dir)) _exit(3);
    const auto items = Items();
    for (;;) {
        for (const Item& item : items) {
            if (!MenuHolder::Purchase(item.key, item.price)) _exit(4);
            PreferenceStore::Flush();
        }
        {
            PreferenceStore::Group refund;
            PreferenceStore::SetInt(K::Sikka, kStartCoins);
            for (const Item& item : items) PreferenceStore::DeleteKey(item.key);
        }
        PreferenceStore::Flush();
    }
}

int Trials() {
    if (const char* env = std::getenv("BRAWLER_KILL_TRIALS")) {
        const int n = std::atoi(env);
        if (n > 0) return n;
    }
    return 200;
}

}  // namespace

TEST(PurchaseUnderKills, CoinsAndPurchasesAlwaysAgree) {
    const std::filesystem::path dir = test::MenuTemp() / "kills";
    const auto items = Items();
    std::mt19937 rng(20261225);
    // Up to 25 ms: from before the store is open to deep inside the buying loop.
    std::uniform_int_distribution<int> delayMicros(0, 25000);
    int withPurchases = 0;
    const int trials = Trials();
    // Every trial starts from a copy of one fresh store holding the start coins.
    const std::filesystem::path seed = test::MenuTemp() / "kills-seed";
    std::filesystem::remove_all(seed);
    {
        PreferenceDatabase setup;
        ASSERT_TRUE(setup.Open(seed));
        setup.SetInt(K::Sikka, kStartCoins);
        ASSERT_TRUE(setup.Flush());
    }
    for (int trial = 0; trial < trials; ++trial) {
        std::filesystem::remove_all(dir);
        std::filesystem::copy(seed, dir, std::filesystem::copy_options::recursive);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) BuyAndRefundForever(dir);
        usleep(static_cast<useconds_t>(delayMicros(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "trial " << trial << ": the child ended by itself, status " << status;

        PreferenceDatabase after;
        ASSERT_TRUE(after.Open(dir)) << "trial " << trial;
        int owed = 0, owned = 0;
        for (const Item& item : items) {
            const int v = after.GetInt(item.key);
            ASSERT_TRUE(v == 0 || v == 1) << item.key;
            if (v == 1) owed += item.price, ++owned;
        }
        ASSERT_EQ(after.GetInt(K::Sikka), kStartCoins - owed) << "trial " << trial << ": " << owned << " owned";
        if (owned > 0) ++withPurchases;
    }
    std::filesystem::remove_all(test::MenuTemp());
    // The kills must land inside the buying, not only before it started.
    EXPECT_GT(withPurchases, trials / 4);
}
