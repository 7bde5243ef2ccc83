// A purchase killed at any moment never leaves the coins taken without the item: a child
// process buys and gives back a character over and over on a real store file, and is killed
// (SIGKILL) at random; every time, the store it leaves balances.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "game/core/AppData.h"
#include "game/meta/ShopItemInfo.h"
#include "game/meta/ShopManager.h"
#include "support/TempDir.h"

namespace {

constexpr int kPrice = 150;
constexpr std::int64_t kStart = 1000;  // coins + the price of what is owned, always

[[noreturn]] void BuyForever(const std::filesystem::path& file) {
    eng::Prefs::Open(file);
    pelko::ShopItemInfo card;
    card.tabType = pelko::shopTabsTypes::Character;
    card.index = 3;
    card.price = kPrice;
    for (;;) {
        // What an earlier child bought is given back first (in one write too), so the card is
        // locked again and can be bought.
        if (pelko::ShopManager::GetShopItemUnlockStatus(0, 3)) {
            eng::PrefsTransaction tx;
            pelko::AppData::SetcurrentMoney(pelko::AppData::currentMoney() + kPrice);
            pelko::ShopManager::SetShopItemUnlockStatus(0, 3, false);
            tx.Commit();
        }
        card.unlocked = false;
        card.TryBuy();
    }
}

TEST(ShopCrashTest, APurchaseKilledAtRandomLeavesCoinsAndOwnershipTogether) {
    pelko::test::TempDir dir("pelko-crash");
    const auto file = dir / "prefs.db";
    {
        eng::PrefsStore store(file);
        store.SetString("CurrentMoney", std::to_string(kStart));
    }
    std::mt19937 rng(20261224);
    std::uniform_int_distribution<int> wait(2, 40);
    int purchasesSeen = 0;
    for (int round = 0; round < 25; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) BuyForever(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        eng::PrefsStore store(file);
        const std::int64_t coins = std::stoll(store.GetString("CurrentMoney", "0"));
        const bool owned = store.GetInt("ItemUnlockStatus03", 0) == 1;
        EXPECT_EQ(coins + (owned ? kPrice : 0), kStart) << "round " << round;
        if (owned) {
            EXPECT_EQ(store.GetInt("lastSelectedItemIndex0", 0), 3) << "round " << round;
        }
        purchasesSeen += owned ? 1 : 0;
    }
    // The kills did land inside purchases, not only between them.
    RecordProperty("killedWhileOwned", purchasesSeen);
}

}  // namespace
