/*
 * Plays the lobby as a player would, by taps and drags on the live scene, and reports what the
 * game shows after each. Waiting goes through stepUntil(), which runs the game with _step until a
 * condition holds, and a failed step leaves its reason through fail(). waitUntilReady() comes
 * before the taps on a new lobby, since it waits for touches to be on and clears the return bonus
 * and offers lying over the map. From there goToWorld() changes the world, playTutorial() goes
 * through the tutorial, and centreIcon() brings up an icon whose menu chooseMachine() then taps.
 * Scene changes are caught from the director's next scene right after the tap that starts them.
 */
#include "app/player/LobbyPlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/player/DailyPlay.h"
#include "app/player/PlayerTaps.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Tables.h"
#include "catalogue/ZVMultiWindow.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Transition.h"
#include "engine/UserDefault.h"
#include "daily/ReturnBonusLayer.h"
#include "lobby/Character.h"
#include "lobby/LobbyFlowRules.h"
#include "lobby/SplashScene.h"
#include "lobby/TeleportPopup.h"
#include "lobby/VideoLayer.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"
#include "store/VipOfferLayer.h"

using namespace engine;

namespace {

constexpr int kPlayerTouchId = 0;
// One drag is spread over this time in kDragMoves equal moves, about 0.17 seconds apart.
constexpr double kDragSeconds = 1.0;
constexpr int kDragMoves = 6;

// The lobby's "LOCKED" dialog, when it shows one.
ZVMultiWindow* lockedDialogOn(WorldLayer* lobby) {
    for (Node* child : lobby->getChildren())
        if (auto* dialog = dynamic_cast<ZVMultiWindow*>(child); dialog && dialog->getKind() == kMultiWindowLobbyNotice)
            return dialog;
    return nullptr;
}

std::string tutorShown() {
    return "(\"Tutor\" " + std::to_string(UserDefault::getInstance()->getIntegerForKey("Tutor", 0)) + ")";
}

// The world picker's play button of a world: the button tagged with it on one of the list's cells.
MenuItem* pickerPlayButton(Node* node, int world) {
    // Searches depth first. The tag alone could match some other button, so the item's grandparent
    // must also be a sprite with the cell's texture.
    for (Node* child : node->getChildren()) {
        auto* item = dynamic_cast<MenuItem*>(child);
        auto* cell = item && item->getParent() ? dynamic_cast<Sprite*>(item->getParent()->getParent()) : nullptr;
        if (item && item->getTag() == world && cell && cell->getTexture() &&
            cell->getTexture()->getPath() == "teleport/teleport_cell.png")
            return item;
        if (MenuItem* found = pickerPlayButton(child, world)) return found;
    }
    return nullptr;
}

std::string offerName(const SpecialOfferLayer* offer) {
    switch (offer->kind) {
        case kOfferFacebookLogin: return "the social-login offer (origin " + std::to_string(offer->packIndex) + ")";
        case kOfferHappy: return "the happy-hour offer";
        case kOfferStarter: return "the starter offer";
        default: return "the special offer of kind " + std::to_string(static_cast<int>(offer->kind));
    }
}

// Line breaks become spaces and runs of spaces shrink to one, so "A\n\nB" is reported as "A B".
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

}  // namespace

// Null while a change of scene is pending, even if the old lobby is still running, so a caller
// that waits on this does not act on a lobby about to go.
WorldLayer* LobbyPlay::lobbyShown() {
    Director* director = Director::getInstance();
    WorldLayer* lobby = WorldLayer::getInstance();
    if (!lobby || director->getRunningScene() != lobby->getScene() || director->getNextScene()) return nullptr;
    return lobby;
}

// Keeps the first reason only, as later failures mostly follow from it. Returning false lets
// callers write "return fail(...)".
bool LobbyPlay::fail(const std::string& why) {
    if (_why.empty()) _why = why;
    return false;
}

// The condition is tested before the time limit and before any step, so one that already holds
// costs no frame. Time is the director's, not the wall clock's. A false from _step ends the wait
// as a failure.
bool LobbyPlay::stepUntil(const std::function<bool()>& done, double seconds, const std::string& what) {
    const double start = Director::getInstance()->getTotalTime();
    while (!done()) {
        if (Director::getInstance()->getTotalTime() - start > seconds) return fail(what);
        if (!_step()) return fail("the session stopped");
    }
    return true;
}

bool LobbyPlay::goToWorld(GameData& record, int world) {
    WorldLayer* lobby = lobbyShown();
    if (!lobby) return fail("the lobby is not shown");
    const int from = record.worldMode;
    if (from == world) return true;
    std::string miss;
    // The VIP-room button serves both for entering the room and for going from it to world 0. From
    // the VIP room to another world the way is the globe button below.
    if (world == kVipRoomWorld || (from == kVipRoomWorld && world == 0)) {
        if (!waitUntilReady()) return false;
        if (!tapMenuItem(lobby->vipRoomButton, &miss)) return fail("the VIP-room button could not be tapped: " + miss);
        _report("the VIP-room button (\"" + lobby->vipRoomLabel->getString() + "\")");
    } else if (world < TeleportPopup::kWorldCount) {
        // The globe button opens the world picker, and the lobby's offer over it.
        if (!waitUntilReady() || !closePopups()) return false;
        if (!tapMenuItem(lobby->globeButton, &miss)) return fail("the globe button could not be tapped: " + miss);
        TeleportPopup* picker = childOf<TeleportPopup>(lobby);
        if (!picker) return fail("the globe button opened no world picker");
        _report("the globe button: the world picker");
        // The offer lies over the picker and would take the taps meant for it; closePopups()
        // leaves the picker itself open.
        if (!closePopups()) return false;
        // The board must have finished its opening movement before a button on it is looked up and
        // tapped.
        if (!stepUntil([&] { return picker->board->getNumberOfRunningActions() == 0; }, 3,
                       "the world picker did not open"))
            return false;
        MenuItem* play = pickerPlayButton(picker, world);
        if (!play) return fail("the world picker has no play button for world " + std::to_string(world));
        if (!tapMenuItem(play, &miss)) return fail("the world picker's play button could not be tapped: " + miss);
        // Read straight after the tap, while the new scene is still the next one. It only decides
        // the wording of the report; arrival is proved by the wait at the end.
        auto* fade = dynamic_cast<TransitionScene*>(Director::getInstance()->getNextScene());
        const bool throughTransition = fade && SplashScene::layerOf(fade->getInScene());
        _report(std::string("\"") + titleStr[world] + "\" played: " +
                (throughTransition ? "the transition scene in its world mode" : "its lobby"));
    } else {
        // The high-roller room: the world set, and the transition scene in its world mode.
        record.worldMode = world;
        // The world is set in the record beforehand, so it is already in place when the transition
        // scene is built.
        Director::getInstance()->replaceScene(
            TransitionCrossFade::create(0.5f, SplashScene::scene(kSplashToWorld, true)));
        _report("world " + std::to_string(world) + ": the transition scene");
    }
    // The new lobby shows the world's icons.
    auto inWorld = [&] {
        WorldLayer* shown = lobbyShown();
        // Kinds are numbered through all worlds, kSlotsPerWorld to each, so the whole-number
        // division gives the world: kinds 0 to kSlotsPerWorld - 1 give 0, the next kSlotsPerWorld
        // give 1.
        return shown && !shown->characters.empty() && shown->characters.front()->getKind() / kSlotsPerWorld == world;
    };
    if (!stepUntil(inWorld, 120, "the lobby did not come back in world " + std::to_string(world)))
        return false;
    _report("lobby of world " + std::to_string(world));
    return true;
}

bool LobbyPlay::tapTutorial(WorldLayer* lobby) {
    // This text is reported when there is no overlay, as tapMenuItem is not called then.
    std::string miss = "there is none";
    if (!lobby->tutorOverlay || !tapMenuItem(lobby->tutorOverlay, &miss))
        return fail("the tutorial's step could not be tapped: " + miss);
    return true;
}

// True with next null means the lobby has no tutorial to play; true with next set means its last
// step has started the change to that scene. The overlay's tag tells the step: 1, then 3 once the
// return bonus is closed, then 5 and 6. A tutorial already at tag 3 is taken up from there.
bool LobbyPlay::playTutorial(Scene*& next) {
    next = nullptr;
    if (!waitUntilReady()) return false;
    WorldLayer* lobby = lobbyShown();
    if (!lobby->tutorOverlay) return true;
    auto stepIs = [lobby](int tag) { return lobby->tutorOverlay && lobby->tutorOverlay->getTag() == tag; };
    // A player reads each step a moment before tapping it.
    auto read = [this] {
        const double start = Director::getInstance()->getTotalTime();
        // The limit of 5 seconds cannot be what ends this wait, as the 1.5 seconds are tested
        // first; only a stopped session makes it fail.
        return stepUntil([start] { return Director::getInstance()->getTotalTime() - start >= 1.5; }, 5, "");
    };
    if (stepIs(1)) {
        _report("tutorial step 1 " + tutorShown());
        // The hint appears some time after the step itself, and the step is tapped only once it is
        // there.
        if (!stepUntil([lobby] { return lobby->tutorTapLabel != nullptr; }, 15, "the tutorial's hint did not come"))
            return false;
        _report("hint \"" + lobby->tutorTapLabel->getString() + "\" " + tutorShown());
        if (!tapTutorial(lobby)) return false;
        _report("step 1 tapped " + tutorShown() + ": the return bonus");
        if (!playReturnBonus(lobby)) return false;
        // Both are needed: the bonus gone from the lobby (child 301) and the overlay moved on to
        // its next tag.
        if (!stepUntil([&] { return !lobby->getChildByTag(301) && stepIs(3); }, 10,
                       "the return bonus did not hand the tutorial back"))
            return false;
        _report("the return bonus closed " + tutorShown());
    }
    if (!stepIs(3)) return fail("the lobby's tutorial shows no step 4");
    _report("tutorial step 4 " + tutorShown());
    if (!read() || !tapTutorial(lobby)) return false;
    // Tested with no frame in between, so the tap itself must have moved the overlay on.
    if (!stepIs(5)) return fail("the tutorial did not go on to step 5");
    _report("tutorial step 5 " + tutorShown());
    if (!read() || !tapTutorial(lobby)) return false;
    if (!stepIs(6)) return fail("the tutorial did not go on to step 6");
    _report("tutorial step 6 " + tutorShown() +
            (lobby->tutorHand ? ": the hand over the first icon's play item" : ": no hand (the first icon's menu is closed)"));
    if (!read() || !tapTutorial(lobby)) return false;
    auto* fade = dynamic_cast<TransitionScene*>(Director::getInstance()->getNextScene());
    if (!fade || !SplashScene::layerOf(fade->getInScene()))
        return fail("the tutorial's last step did not hand over to the transition scene");
    // A plain pointer with no reference taken here; the scene belongs to the transition that is
    // bringing it in.
    next = fade->getInScene();
    _report("step 6 tapped " + tutorShown() + ": location " + std::to_string(locationIndex) +
            " through the transition scene");
    return true;
}

// Takes one popup per pass and then looks again, since closing one may bring up the next. With no
// lobby shown there is nothing to close and the result is true.
bool LobbyPlay::closePopups() {
    WorldLayer* lobby = lobbyShown();
    if (!lobby) return true;
    // The bound turns popups that keep coming into a failure instead of an endless loop.
    for (int popups = 0; popups < 8; ++popups) {
        std::string what;
        std::function<bool()> gone;
        if (SpecialOfferLayer* offer = SpecialOfferLayer::getInstance()) {
            what = offerName(offer);
            gone = [] { return !SpecialOfferLayer::getInstance(); };
        } else if (TrioOfferLayer::getInstance()) {
            what = "the trio offer";
            gone = [] { return !TrioOfferLayer::getInstance(); };
        } else if (VipOfferLayer::getInstance()) {
            // The offer check of a signed-in player's lobby on its VIP-store days.
            what = "the VIP store";
            gone = [] { return !VipOfferLayer::getInstance(); };
        } else if (VideoLayer* notice = childOf<VideoLayer>(lobby)) {
            // Unlike the offers, the notice must be gone as soon as the touch returns, so this
            // branch checks at once and skips the waits below.
            what = std::string("the video notice \"") + (notice->kind == 0 ? "unlocked" : "increase") + "\"";
            // A touch beside its button takes it away.
            tapAt(Vec2(winSize.width / 2, winSize.height / 2));
            if (childOf<VideoLayer>(lobby)) return fail("the video notice did not go");
            _report(what + " closed");
            continue;
        } else {
            return true;
        }
        _report(what);
        // It is tapped once it has come to rest.
        std::string miss;
        int frames = 0;
        // A tap is tried on every tenth check only, which gives the popup time to settle between
        // tries. The wait ends when the popup has gone, a tap has landed or a tap has missed.
        if (!stepUntil([&] { return gone() || (++frames % 10 == 0 && tapWaitingPopup(&miss)) || !miss.empty(); }, 10,
                       what + " was not closed"))
            return false;
        // A miss also ends the wait above as a success, so it has to be sorted out before waiting
        // for the popup to go.
        if (!miss.empty()) return fail(miss);
        if (!stepUntil(gone, 5, what + " did not close")) return false;
        _report(what + " closed");
    }
    return fail("the popups over the lobby did not end");
}

// Touches are enabled when the daily-bonus answer is in. The first call in a lobby also clears
// what that answer opened; later calls in the same lobby return as soon as touches are on.
bool LobbyPlay::waitUntilReady(double seconds) {
    auto ready = [] { return lobbyShown() && lobbyShown()->isTouchEnabled(); };
    if (!stepUntil(ready, seconds, "the lobby did not take touches (no daily-bonus answer)")) return false;
    // Once per lobby: a new lobby comes with a change of scene.
    const uint64_t scenes = Director::getInstance()->getSceneChangeCount();
    if (scenes == _readyAtSceneChange) return true;
    // Marked before the popups are dealt with, so the work below is done once for this lobby even
    // if it fails halfway.
    _readyAtSceneChange = scenes;
    _report("daily-bonus answer in: the lobby's buttons on");
    // What the answer opens over the map comes within a few frames (the return bonus, and the
    // offer after it); the player collects the one and closes the other.
    WorldLayer* lobby = lobbyShown();
    const double start = Director::getInstance()->getTotalTime();
    // Not every lobby opens a return bonus, so half a second without one also ends the wait
    // successfully.
    if (!stepUntil([&] {
            return dynamic_cast<ReturnBonusLayer*>(lobby->getChildByTag(301)) ||
                   Director::getInstance()->getTotalTime() - start >= 0.5;
        }, 5, ""))
        return false;
    if (lobby->getChildByTag(301)) {
        // The index counts from 0 and the report from 1, so index 2 reads as day 3; without the
        // data it reads as day 0.
        _report("the return bonus over the map (day " + std::to_string(_cData ? _cData->dailyIndex + 1 : 0) + " ready)");
        if (!playReturnBonus(lobby)) return false;
    }
    return closePopups();
}

// The popup is played by DailyPlay on the same step and report functions, and its reason is taken
// over when it fails. The popup must already be on the lobby, as there is no wait for it here.
bool LobbyPlay::playReturnBonus(WorldLayer* lobby) {
    auto* popup = dynamic_cast<ReturnBonusLayer*>(lobby->getChildByTag(301));
    if (!popup) return fail("the lobby shows no return bonus");
    DailyPlay daily(_step, _report);
    return daily.playReturnBonus(popup) || fail(daily.why());
}

// Call once the lobby is back from a pushed scene. The same lobby returns although the count of
// scene changes has moved, and without this waitUntilReady() would treat it as a new one.
void LobbyPlay::lobbyBackFromPushedScene() { _readyAtSceneChange = Director::getInstance()->getSceneChangeCount(); }

bool LobbyPlay::reportVideoCheck() {
    WorldLayer* lobby = lobbyShown();
    if (!lobby) return fail("the lobby is not shown");
    // The check runs once a second.
    const double start = Director::getInstance()->getTotalTime();
    // A little over the second between two checks, so that at least one has run.
    if (!stepUntil([start] { return Director::getInstance()->getTotalTime() - start >= 1.1; }, 5, "")) return false;
    const VideoLayer* notice = childOf<VideoLayer>(lobby);
    _report(notice ? "video check: the notice of kind " + std::to_string(notice->kind) +
                         (notice->kind == 0 ? " (the video unlocked)" : " (its reward raised)")
                   : std::string("video check: no notice"));
    return closePopups();
}

// The flag alone is not enough: the play item may still be moving into place, and a tap then could
// miss it.
bool LobbyPlay::menuOpen(const Character* icon) {
    return icon->menuShown && icon->playItem && icon->playItem->getNumberOfRunningActions() == 0;
}

// Hands the touches straight to the lobby's handlers, all with one touch id so that they read as
// one finger. With dx 300 the moves reach 50, 100 and so on up to 300 points from the start. If
// the session stops, the remaining moves and the end are still sent, so the lobby is not left with
// a finger down.
void LobbyPlay::drag(WorldLayer* lobby, double dx) {
    const Vec2 from(winSize.width / 2, 0.48f * winSize.height);
    auto hand = [&](void (WorldLayer::*handler)(const std::vector<Touch*>&, Event*), const Vec2& at) {
        RefPtr<Touch> touch(Touch::create(kPlayerTouchId, at));
        (lobby->*handler)({touch.get()}, nullptr);
    };
    hand(&WorldLayer::onTouchesBegan, from);
    Director* director = Director::getInstance();
    Vec2 at = from;
    for (int i = 1; i <= kDragMoves; ++i) {
        const double start = director->getTotalTime();
        while (director->getTotalTime() - start < kDragSeconds / kDragMoves)
            if (!_step()) break;
        at = from + Vec2(static_cast<float>(dx * i / kDragMoves), 0);
        hand(&WorldLayer::onTouchesMoved, at);
    }
    hand(&WorldLayer::onTouchesEnded, at);
}

// Each round measures how far the icon is from the middle, then drags, or taps if only the menu is
// missing. The position is the icon's place in the world shown, not its location number.
bool LobbyPlay::centreIcon(int position) {
    if (!waitUntilReady()) return false;
    WorldLayer* lobby = lobbyShown();
    if (!lobby || position < 0 || position >= static_cast<int>(lobby->characters.size()))
        return fail("the lobby shows no icon at position " + std::to_string(position));
    Character* icon = lobby->characters[position];
    const double spacing = 0.4 * winSize.width;
    // Twice the number of icons is enough for single-icon drags across the strip and some
    // corrections. If the rounds run out, the wait for the menu below decides the result.
    for (int attempt = 0; attempt < 2 * kSlotsPerWorld; ++attempt) {
        // The icon's position is relative to its strip, so the strip's own offset is added. On a
        // screen 1000 wide, an icon at 1300 with the strip at 0 gives off = -800.
        const double off = winSize.width / 2 - (icon->getPositionX() + lobby->characterLayer->getPositionX());
        const bool inMiddle = std::fabs(off) < 1;
        if (inMiddle && icon->menuShown) break;
        if (inMiddle) {
            // In the middle with its menu closed: a tap on it opens it.
            const Vec2 at(winSize.width / 2, 0.48f * winSize.height);
            RefPtr<Touch> touch(Touch::create(kPlayerTouchId, at));
            lobby->onTouchesBegan({touch.get()}, nullptr);
            lobby->onTouchesEnded({touch.get()}, nullptr);
            _report("tap on the icon in the middle");
        } else {
            // One drag covers at most one spacing: the -800 above is cut to -400, a drag to the
            // left, and the rest is measured afresh next round.
            const double dx = std::clamp(off, -spacing, spacing);
            drag(lobby, dx);
            _report(std::string("drag ") + (dx < 0 ? "left" : "right") + " " + std::to_string(std::lround(std::fabs(dx))) +
                    " pt");
        }
        // Both the fling and the strip's own actions must be over, or the next round would measure
        // a strip still moving.
        if (!stepUntil([&] { return !lobby->isScheduled("flingStep") && lobby->characterLayer->getNumberOfRunningActions() == 0; },
                       5, "the strip did not come to rest"))
            return false;
    }
    if (!stepUntil([&] { return menuOpen(icon); }, 5,
                   "the icon of location " + std::to_string(icon->getKind()) + " did not open its menu"))
        return false;
    _report("icon of location " + std::to_string(icon->getKind()) + " in the middle, its menu open");
    return true;
}

// Acts on the icon's menu, so centreIcon() should have brought the icon to the middle first. A
// locked machine is a valid outcome, not a failure: the result is true with choice.locked set and
// choice.next left empty. For an open one, choice.next is the transition scene coming in.
bool LobbyPlay::chooseMachine(int row, Choice& choice) {
    choice = Choice();
    WorldLayer* lobby = lobbyShown();
    const int position = row % kSlotsPerWorld;
    if (!lobby || position >= static_cast<int>(lobby->characters.size())) return fail("the lobby shows no such icon");
    Character* icon = lobby->characters[position];
    std::string miss;
    if (icon->getStatus() == kCharacterUnlocked) {
        if (!tapMenuItem(icon->playItem, &miss)) return fail("the play item could not be tapped: " + miss);
        auto* fade = dynamic_cast<TransitionScene*>(Director::getInstance()->getNextScene());
        if (!fade || !SplashScene::layerOf(fade->getInScene()))
            return fail("the play item did not hand over to the transition scene");
        choice.next = fade->getInScene();
        _report("play item tapped");
        return true;
    }
    choice.locked = true;
    if (!icon->unlockItem) {
        _report("locked: the VIP room shows no dialog");
        return true;
    }
    if (!tapMenuItem(icon->unlockItem, &miss)) return fail("the locked icon could not be tapped: " + miss);
    ZVMultiWindow* dialog = lockedDialogOn(lobby);
    if (!dialog) return fail("the locked icon showed no \"LOCKED\" dialog");
    // Copied while the dialog is still up, with its line breaks kept; only the report flattens
    // them.
    choice.lockedMessage = dialog->getMessageLabel()->getString();
    _report(dialog->getTitleLabel()->getString() + ": " + oneLine(choice.lockedMessage));
    // The dialog's cancel item is its OK button, and it does not take taps at first.
    if (!stepUntil([&] { return dialog->getCancelItem()->isEnabled(); }, 2, "the dialog did not take its OK"))
        return false;
    if (!tapMenuItem(dialog->getCancelItem(), &miss)) return fail("the dialog's OK could not be tapped: " + miss);
    // Looked up on the lobby again rather than through the old pointer, which may be dangling once
    // the dialog has closed.
    if (!stepUntil([&] { return !lockedDialogOn(lobby); }, 2, "the dialog did not close")) return false;
    _report("OK");
    return true;
}

// Compares the text as shown with the record's credits in the same format. There is no wait, so a
// label still counting towards its new value fails; call this once the lobby has settled.
bool LobbyPlay::creditsLabelShows(double credits) {
    WorldLayer* lobby = lobbyShown();
    if (!lobby || !lobby->creditsLabel) return fail("the lobby shows no credits label");
    const std::string shown = lobby->creditsLabel->getString();
    if (shown != numberWithCommas(credits))
        return fail("the lobby's credits label shows " + shown + ", the record holds " + numberWithCommas(credits));
    _report("credits label " + shown + ", as the record");
    return true;
}
