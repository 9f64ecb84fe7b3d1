// The headless player at the VIP screens: the lobby's VIP information and shop, and the VIP store
// the slot screen opens when a payer runs out of credits (StorePlay.h).
#include "app/player/LobbyPlay.h"
#include "app/player/PlayerSession.h"
#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "app/player/StorePlay.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"
#include "store/LStoreManager.h"
#include "store/SpecialOfferLayer.h"
#include "store/VipBenefitLayer.h"
#include "store/VipOfferLayer.h"
#include "store/VipOverviewLayer.h"

using namespace engine;

namespace {

// Longer than a popup's open or close animation.
constexpr double kAnimationSeconds = 0.8;
constexpr double kPopupWaitSeconds = 5;

double now() { return Director::getInstance()->getTotalTime(); }

// The purchase-cancel offer among the parent's children.
bool cancelOfferOn(Node* parent) {
    if (!parent) return false;
    for (Node* child : parent->getChildren())
        if (auto* offer = dynamic_cast<SpecialOfferLayer*>(child); offer && offer->kind == kOfferPurchaseCancel) return true;
    return false;
}

}  // namespace

std::string StorePlay::vipStanding(const GameData& record) {
    return std::string(vipTierFor(record.vipLevel).name) + ", " + numberWithCommas(record.vipPoint) + " points";
}

std::string StorePlay::answerLine(long long number, const std::string& productId) const {
    const PendingPurchase* r = LStoreManager::sharedInstance()->book().find(number);
    if (r && r->state == PendingPurchase::State::Granted && _cData)
        return grantLine(productId, *r) + "; VIP " + vipStanding(*_cData);
    return "purchase " + productId + ": " + (_outcome == bridge::PluginOutcome::Fail ? "failed" : "cancelled") +
           ", nothing granted";
}

bool StorePlay::closeCancelOffer(SlotSession& session, Node* parent) {
    // Looked for after each frame's actions (the store's close adds the offer), before its timers,
    // so that an offer that closes within its first frame is seen too.
    bool seen = false;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate([&seen, parent](float) { seen = seen || cancelOfferOn(parent); }, &seen,
                              Scheduler::PRIORITY_NON_SYSTEM_MIN, false);
    struct Unschedule {
        Scheduler* scheduler;
        const void* target;
        ~Unschedule() { scheduler->unscheduleUpdate(target); }
    } unschedule{scheduler, &seen};
    const double start = now();
    int frames = 0;
    while (VipOfferLayer::getInstance() || cancelOfferOn(parent)) {
        seen = seen || cancelOfferOn(parent);
        watchOffers();
        if (now() - start > kPopupWaitSeconds) break;
        std::string miss;
        if (seen && ++frames % 30 == 0 && !tapWaitingPopup(&miss) && !miss.empty())
            return session.player().fail("the purchase-cancel offer could not be closed: " + miss);
        if (!session.stepFrame()) return false;
        seen = seen || cancelOfferOn(parent);
    }
    if (VipOfferLayer::getInstance()) return session.player().fail("the VIP store did not close");
    if (cancelOfferOn(parent)) return session.player().fail("the purchase-cancel offer did not close");
    if (!seen) return session.player().fail("the VIP store's close opened no purchase-cancel offer");
    watchOffers();
    return true;
}

bool StorePlay::buyInStore(SlotSession& session, VipOfferLayer* store) {
    PlayerSession& player = session.player();
    LStoreManager* manager = LStoreManager::sharedInstance();
    const int row = store->selectedPack;
    const std::string id = vipOfferPacks[row].productId;
    Node* parent = store->getParent();
    const long long before = manager->lastStarted();
    std::string miss;
    if (!tapMenuItem(store->buyButton, &miss)) return player.fail("the VIP store's BUY NOW! could not be tapped: " + miss);
    session.report("BUY NOW! (row " + std::to_string(row) + ")");
    if (manager->lastStarted() == before) return player.fail("purchase " + id + ": not started");
    const long long number = manager->lastStarted();
    if (!awaitStoreAnswer(player)) return player.fail("purchase " + id + ": the store did not answer");
    std::string line = answerLine(number, id);
    const PendingPurchase* granted = manager->book().find(number);
    if (granted && granted->state == PendingPurchase::State::Granted) {
        // The store closes by itself and opens nothing; the save reaches the server.
        if (!session.stepUntil([] { return VipOfferLayer::getInstance() == nullptr; }, kPopupWaitSeconds))
            return player.fail("the VIP store did not close after its purchase");
        if (cancelOfferOn(parent)) return player.fail("the VIP store's purchase opened the purchase-cancel offer");
        keepLine(line);
        if (!player.finishProfileUploads()) return false;
        player.harness().step(3);
        return true;
    }
    // The failure closes the store, which opens the purchase-cancel offer.
    keepLine(line + "; the VIP store closed");
    return closeCancelOffer(session, parent);
}

namespace {

// The lobby once it takes touches (its daily-bonus answer in), or null (the session's error).
WorldLayer* readyLobby(SlotSession& session) {
    LobbyPlay lobby([&session] { return session.stepFrame(); }, [&session](const std::string& s) { session.report(s); });
    if (!lobby.waitUntilReady()) return session.player().fail(lobby.why()), nullptr;
    WorldLayer* world = LobbyPlay::lobbyShown();
    if (!world) session.player().fail("the lobby is not shown");
    return world;
}

// Taps the button, then frames until what it leads to is there (`done`) and has opened; the stage
// is reported. False (the session's error) when either does not come.
bool tapThen(SlotSession& session, MenuItem* button, const std::string& name, const std::function<bool()>& done,
             const std::string& stage) {
    std::string miss;
    if (!tapMenuItem(button, &miss)) return session.player().fail(name + " could not be tapped: " + miss);
    if (!session.stepUntil(done, kPopupWaitSeconds))
        return session.player().fail(name + " was tapped, but " + stage + " did not come");
    if (!session.stepFor(kAnimationSeconds)) return false;
    session.report(name + ": " + stage);
    return true;
}

bool storeOpen() { return VipOfferLayer::getInstance() != nullptr; }

}  // namespace

bool StorePlay::playLobbyBeforeMachine(SlotSession& session, bool buy) {
    PlayerSession& player = session.player();
    WorldLayer* world = readyLobby(session);
    if (!world) return false;

    // The VIP information: the overview, its benefits table and back, then its close.
    auto overviewOnly = [world] { return childOf<VipOverviewLayer>(world) && !childOf<VipBenefitLayer>(world); };
    auto tableOnly = [world] { return childOf<VipBenefitLayer>(world) && !childOf<VipOverviewLayer>(world); };
    if (!tapThen(session, world->vipInfoButton, "the VIP information button", overviewOnly, "the VIP overview")) return false;
    VipOverviewLayer* overview = childOf<VipOverviewLayer>(world);
    std::string standing = "VIP " + vipStanding(player.record()) + ", " + overview->percentLabel->getString();
    if (overview->nextTierName) standing += " to " + overview->nextTierName->getString();
    keepLine(standing);
    if (!tapThen(session, overview->benefitsButton, "BENEFITS", tableOnly, "the VIP benefits table") ||
        !tapThen(session, childOf<VipBenefitLayer>(world)->backButton, "BACK", overviewOnly, "the VIP overview") ||
        !tapThen(session, childOf<VipOverviewLayer>(world)->closeButton, "the VIP overview's close button",
                 [world] { return !childOf<VipOverviewLayer>(world); }, "the lobby"))
        return false;
    if (!buy) return true;

    // The shop: the VIP store's default row.
    if (!tapThen(session, world->coinButton, "the shop button", storeOpen, "the VIP store")) return false;
    return buyInStore(session, VipOfferLayer::getInstance());
}

bool StorePlay::playLobbyAfterMachine(SlotSession& session) {
    WorldLayer* world = readyLobby(session);
    if (!world || !tapThen(session, world->coinButton, "the shop button", storeOpen, "the VIP store")) return false;
    std::string miss;
    if (!tapMenuItem(VipOfferLayer::getInstance()->closeButton, &miss))
        return session.player().fail("the VIP store's close button could not be tapped: " + miss);
    session.report("the VIP store's close button");
    keepLine("the VIP store closed without a purchase");
    return closeCancelOffer(session, world);
}

bool StorePlay::buyInSlotStore() {
    LStoreManager* manager = LStoreManager::sharedInstance();
    if (_slotPurchase != 0) {
        if (manager->purchaseWaiting() || manager->reportsWaiting() > 0) return true;
        const std::string line = answerLine(_slotPurchase, _slotPurchaseId);
        _slotPurchase = 0;
        keepLine(line);
        return true;
    }
    GameControllerView* screen = GameControllerView::getInstance();
    VipOfferLayer* store = VipOfferLayer::getInstance();
    if (!screen || !store || store->getParent() != screen || store->closing || !store->isRunning() ||
        store == _slotStoreBoughtIn.get() || !offerShownInFull(store->popup))
        return false;
    // A store that opens once the credits cover the bet again (a purchase came in meanwhile) is
    // closed, not bought in.
    if (_cData && _cData->credits >= _cData->selectedBet) return false;
    // One try at each store; kept, so that a later store is not taken for it.
    _slotStoreBoughtIn = store;
    const long long before = manager->lastStarted();
    std::string miss;
    if (!tapMenuItem(store->buyButton, &miss)) return false;
    if (manager->lastStarted() == before) return true;
    _slotPurchase = manager->lastStarted();
    _slotPurchaseId = vipOfferPacks[store->selectedPack].productId;
    keepLine("the VIP store the slot screen opened: BUY NOW! (row " + std::to_string(store->selectedPack) + ")");
    return true;
}
