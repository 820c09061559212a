// Browsing the characters and weapons, their locks and the purchases.
#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Log.h"
#include "engine/storage/PreferenceStore.h"
#include "game/menu/MenuHolder.h"
#include "game/menu/PreferenceKeys.h"

using namespace engine;

namespace K = PreferenceKeys;

namespace {
// Accepts null, so a button, badge or model that the scene leaves unset is simply skipped.
void SetActive(GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

bool MenuHolder::Purchase(const std::string& boughtKey, int price) {
    const int coins = PreferenceStore::GetInt(K::Sikka);
    // Coins equal to the price are enough: 1000 coins buy a 1000-coin item and leave 0.
    if (coins < price) return false;
    // Coins down and the item owned reach the store file together or not at all: a process
    // killed between the two writes must not keep the coins without the item, or the reverse.
    PreferenceStore::Group group;
    PreferenceStore::SetInt(K::Sikka, coins - price);
    PreferenceStore::SetInt(boughtKey, 1);
    return true;
}

// Shared by the four arrow handlers, with step +1 or -1. The counter is not clamped here; it stays
// within 0..last because the arrow that would pass an end is hidden on arrival there.
void MenuHolder::Browse(int& counter, int step, int last, const char* selectionKey,
                        std::vector<Ref<GameObject>>& holders, Ref<GameObject>& nextBtn, Ref<GameObject>& previousBtn) {
    counter += step;
    if (step > 0) {
        // For characters last is 2, so stepping from 1 to 2 hides the next arrow. The previous
        // arrow is shown after any step forward, as there is then an item behind.
        if (counter >= last) SetActive(nextBtn.get(), false);
        SetActive(previousBtn.get(), true);
    } else {
        if (counter <= 0) SetActive(previousBtn.get(), false);
        SetActive(nextBtn.get(), true);
    }
    // The selection is saved while browsing, whether or not the item is owned.
    PreferenceStore::SetInt(selectionKey, counter);
    for (size_t i = 0; i < holders.size(); ++i) SetActive(holders[i].get(), static_cast<int>(i) == counter);
}

void MenuHolder::RightPlayer() {
    Browse(playrConter, +1, kLastPlayer, K::PlayerSelection, playersHolder, rightPlayerBtn, lefttPlayerBtn);
    // Must follow Browse, because the lock state is worked out from the counter it has just moved.
    GetLockButtonsPlayer();
}

void MenuHolder::LeftPlayer() {
    Browse(playrConter, -1, kLastPlayer, K::PlayerSelection, playersHolder, rightPlayerBtn, lefttPlayerBtn);
    GetLockButtonsPlayer();
}

void MenuHolder::RightWeapon() {
    Browse(weponConter, +1, kLastWeapon, K::WeaponSelection, weponsHolder, rightWeponBtn, leftWeponBtn);
    GetLockButtonsWeapon();
}

void MenuHolder::LefttWeapon() {
    Browse(weponConter, -1, kLastWeapon, K::WeaponSelection, weponsHolder, rightWeponBtn, leftWeponBtn);
    GetLockButtonsWeapon();
}

void MenuHolder::RefreshLock(int index, const std::string& boughtKey, Text* price, GameObject* buy, GameObject* priceBox,
                             GameObject* select, GameObject* badge) {
    // Index 3 shows 3000. The buy methods use the same product, so the label matches the charge.
    if (price) price->text = std::to_string(index * K::PricePerIndex);
    // Index 0 is never locked, even if its key is missing. Buy button and price box show for a
    // locked item, select button and badge for an owned one, so the two pairs are never up
    // together.
    const bool locked = PreferenceStore::GetInt(boughtKey) != 1 && index != 0;
    SetActive(buy, locked);
    SetActive(priceBox, locked);
    SetActive(select, !locked);
    SetActive(badge, !locked);
}

void MenuHolder::GetLockButtonsPlayer() {
    RefreshLock(playrConter, K::PlayerBought(playrConter), whatIsPlyrPric.get(), buyPlayrBtn.get(), playrPriceBox.get(),
                playrSlctBtn.get(), alreadyBoughtPlayr.get());
}

void MenuHolder::GetLockButtonsWeapon() {
    RefreshLock(weponConter, K::WeaponBought(weponConter), whatIsWeponPric.get(), buyWeponBtn.get(), WeponPriceBox.get(),
                WeponSlctBtn.get(), alreadyBoughtWepon.get());
}

void MenuHolder::ShowPurchaseMessage(const char* message) {
    Text* t = notEnoughSikkay.get();
    // The animation sits on the text's own object, so without the text there is neither message
    // nor animation.
    if (!t) return;
    t->text = message;
    if (auto* anim = t->gameObject()->GetComponent<Animation>()) {
        // Played from its start at every attempt, also while the last one is still showing.
        anim->Stop("Indicator Anim");
        anim->Play("Indicator Anim");
    }
}

void MenuHolder::BuyYourPlayer() {
    // The purchase is the test itself: a false return has written nothing, so this branch only
    // reports it.
    if (!Purchase(K::PlayerBought(playrConter), playrConter * K::PricePerIndex)) {
        ShowPurchaseMessage("No More Coins!");
        PlayClip(errorSound);
        return;
    }
    // Run after the purchase, so the refresh reads the new owned mark and swaps the buy button for
    // the select button.
    GetLockButtonsPlayer();
    ShowPurchaseMessage("Player Successfully Selected");
    PlayClip(SuccessFulSound);
}

void MenuHolder::BuyYourWeaPon() {
    // Weapon 4 costs 4000, so 3999 coins end here with the balance unchanged.
    if (!Purchase(K::WeaponBought(weponConter), weponConter * K::PricePerIndex)) {
        ShowPurchaseMessage("No More Coins!");
        PlayClip(errorSound);
        return;
    }
    GetLockButtonsWeapon();
    ShowPurchaseMessage("Weapon Successfully Selected");
    PlayClip(SuccessFulSound);
}
