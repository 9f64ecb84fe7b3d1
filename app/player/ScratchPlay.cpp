/*
 * Plays one round at the lobby's scratch cards through touches and frame steps alone.
 * playLobbyRound taps its way from the lobby into the card layer, hands each card to scratchCard,
 * and notes what every settled card changed in the player's record before it closes the layer and
 * the offer behind it. Waits run on the session's stepUntil and stepFor, so they are counted in
 * game seconds. The steps depend on their order, as each tap needs the popup that the step before
 * it brought to rest.
 */
#include "app/player/ScratchPlay.h"

#include <functional>

#include "app/player/LobbyPlay.h"
#include "app/player/PlayerSession.h"
#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "catalogue/Helpers.h"
#include "daily/ScratchLayer.h"
#include "daily/ScratchOfferLayer.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "lobby/WorldLayer.h"
#include "slot/features/ResultsShow.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// Game seconds let pass after a popup appears or closes, before the next tap.
constexpr double kAnimationSeconds = 0.8;
constexpr double kWaitSeconds = 10;
// Bounds the round when cards keep coming in; cards beyond the twentieth stay owned and the round
// still closes normally.
constexpr int kMostCards = 20;

// A position is relative to the parent, so the parent does the conversion; the node must have one.
Vec2 centreOf(const Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }

bool tap(SlotSession& session, MenuItem* item, const std::string& name) {
    std::string miss;
    if (!tapMenuItem(item, &miss)) return session.player().fail(name + " could not be tapped: " + miss);
    session.report(name);
    return true;
}

// A finger down on the first pad not uncovered and over the others, one pad a frame, until the
// card is decided.
bool scratchCard(SlotSession& session, ScratchLayer* layer) {
    TestHarness& h = session.harness();
    int touched = 0;
    // The first pad takes the touch down and later pads take moves, so the card sees one unbroken
    // drag. The decision is tested before a pad is touched, which leaves the remaining pads alone.
    for (Sprite* pad : layer->pads) {
        if (layer->cardDecided()) break;
        if (touched == 0) {
            h.touchDown(centreOf(pad));
        } else {
            h.touchMove(centreOf(pad));
        }
        ++touched;
        if (!session.stepFrame()) return false;
    }
    h.touchUp(centreOf(layer->pads[kScratchPads - 1]));
    if (!layer->cardDecided()) return session.player().fail("the scratch card was not decided by " + std::to_string(touched) + " pads");
    session.report("card scratched over " + std::to_string(touched) + " pads");
    return true;
}

}  // namespace

std::string ScratchPlay::describe(const ScratchRoundReport::Card& card) {
    std::string line = "scratch: ";
    // Prize 0 is a win; a negative index is the losing card.
    line += card.prize >= 0 ? "prize " + std::to_string(card.prize) : "no win";
    line += ", credit +" + numberWithCommas(card.credit) + " scratch card, cards " + std::to_string(card.cardsBefore) +
            " \u2192 " + std::to_string(card.cardsAfter);
    return line;
}

bool ScratchPlay::playLobbyRound(SlotSession& session, ScratchRoundReport& report) {
    PlayerSession& player = session.player();
    LobbyPlay lobby([&session] { return session.stepFrame(); }, [&session](const std::string& s) { session.report(s); });
    if (!lobby.waitUntilReady()) return player.fail(lobby.why());
    WorldLayer* world = LobbyPlay::lobbyShown();
    if (!world) return player.fail("the lobby is not shown");
    GameData& d = session.record();

    if (!tap(session, world->scratchButton, "the scratch-card button")) return false;
    if (!session.stepUntil([] { return ScratchLayer::mInstance != nullptr; }, kWaitSeconds) ||
        !session.stepFor(kAnimationSeconds))
        return player.fail("the scratch-card button opened no scratch cards");
    ScratchLayer* layer = ScratchLayer::mInstance;

    // The video is asked for only when no card is owned, and the wait ends on the record's count,
    // not on what the layer shows.
    if (d.scratchCount < 1) {
        if (!tap(session, layer->videoButton, "the scratch cards' video button")) return false;
        if (!session.stepUntil([&d] { return d.scratchCount > 0; }, kWaitSeconds))
            return player.fail("the scratch cards' video brought no card");
        report.videoWatched = true;
    }

    for (int n = 0; n < kMostCards && d.scratchCount > 0; ++n) {
        ScratchRoundReport::Card card;
        card.cardsBefore = d.scratchCount;
        // A winTag of 7 is noted as prize 6, and 0 becomes -1, which describe prints as no win. It
        // is read before scratching, while the tag still belongs to this card.
        card.prize = layer->winTag - 1;
        const double bookedBefore = d.sessionScratchCredit;
        if (!scratchCard(session, layer)) return false;
        // The layer is ready for the next card once the decided one is gone and none is in hand.
        if (!session.stepUntil([layer] { return !layer->cardDecided() && !layer->cardInHand(); }, kWaitSeconds))
            return player.fail("the scratch card was not settled");
        // The session total only grows over the round, so the difference is this card's share:
        // 150,000 before and 400,000 after gives 250,000.
        card.credit = d.sessionScratchCredit - bookedBefore;
        card.cardsAfter = d.scratchCount;
        // Without a results popup there is nothing to collect, and the card is noted straight
        // away.
        if (ResultsShow* results = ResultsShow::mInstance) {
            if (!session.stepUntil([results] { return results->collectButton && results->collectButton->isEnabled(); },
                           kWaitSeconds) ||
                !tap(session, results->collectButton, "COLLECT"))
                return player.fail("the scratch card's results could not be collected");
            if (!session.stepUntil([] { return ResultsShow::mInstance == nullptr; }, kWaitSeconds))
                return player.fail("the scratch card's results did not close");
            if (!session.stepFor(kAnimationSeconds)) return false;
        }
        report.cards.push_back(card);
    }

    if (!tap(session, layer->closeButton, "the scratch cards' close button")) return false;
    // Both conditions are needed: the card layer gone and the offer open. From here on the old
    // layer pointer must not be used.
    if (!session.stepUntil([] { return ScratchLayer::mInstance == nullptr && ScratchOfferLayer::mInstance != nullptr; },
                   kWaitSeconds) ||
        !session.stepFor(kAnimationSeconds))
        return player.fail("closing the scratch cards opened no scratch-card offer");
    report.offerShown = true;
    if (!tap(session, ScratchOfferLayer::mInstance->closeButton, "the scratch-card offer's close button")) return false;
    if (!session.stepUntil([] { return ScratchOfferLayer::mInstance == nullptr; }, kWaitSeconds))
        return player.fail("the scratch-card offer did not close");
    if (!lobby.waitUntilReady()) return player.fail(lobby.why());
    return true;
}
