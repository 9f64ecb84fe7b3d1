// What waits for the player's tap in the mystery gift over the slot screen: the congratulation's
// PLAY NOW, one box of the pick (drawn from the player's own generator), the scratch card it may
// bring (one pad a tap until the card is decided), and the winner face's collect area.
#include <random>

#include "app/player/PlayerTaps.h"
#include "daily/GiftUILayer.h"
#include "daily/ScratchLayer.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"

using namespace engine;

namespace {

std::mt19937 giftPicks(1);
GiftPickRecord lastPick;

bool ready(const MenuItem* item) {
    return item && item->isEnabled() && TestHarness::isShown(item) && item->getNumberOfRunningActions() == 0;
}

GiftUILayer* openGift(Node* parent) {
    if (!parent) return nullptr;
    GiftUILayer* found = nullptr;
    for (Node* child : parent->getChildren())
        if (auto* gift = dynamic_cast<GiftUILayer*>(child); gift && gift->isRunning()) found = gift;
    return found;
}

// One pad of the gift's scratch card a tap: the first one not uncovered.
bool scratchOnePad(ScratchLayer* card) {
    if (card->cardDecided() || !card->touchListener) return false;
    for (Sprite* pad : card->pads) {
        if (!pad || pad->getTag() != 0) continue;
        tapAt(pad->getParent()->convertToWorldSpace(pad->getPosition()));
        return true;
    }
    return false;
}

}  // namespace

void setGiftPickSeed(uint32_t seed) { giftPicks.seed(seed); }

const GiftPickRecord& lastGiftPick() { return lastPick; }

bool tapGiftWaitingPopup(std::string* miss) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    GiftUILayer* gift = openGift(scene);
    for (Node* layer : scene->getChildren())
        if (GiftUILayer* found = openGift(layer)) gift = found;
    // A popup over the gift (the multiplier wheel of the same spin's win) goes first.
    if (!gift || !standsOnTop(gift)) return false;
    switch (gift->type) {
        case kGiftUICongrats: return ready(gift->playButton) && tapMenuItem(gift->playButton, miss);
        case kGiftUIPick: {
            if (auto* card = dynamic_cast<ScratchLayer*>(gift->childGame)) return scratchOnePad(card);
            if (gift->chosenPrize >= 0) return false;
            const int slot = static_cast<int>(giftPicks() % kGiftBoxes);
            MenuItem* box = gift->boxes[slot];
            if (!box || !box->isEnabled() || !TestHarness::isShown(box)) return false;
            if (!tapMenuItem(box, miss)) return false;
            lastPick.slot = slot;
            lastPick.prize = gift->chosenPrize;
            return true;
        }
        case kGiftUIWinner:
            if (gift->counting()) return false;
            return ready(gift->collectButton) && tapMenuItem(gift->collectButton, miss);
        default: return ready(gift->playButton) && tapMenuItem(gift->playButton, miss);
    }
}
