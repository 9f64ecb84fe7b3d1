#include "app/player/LobbyPlay.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
#include "engine/Transition.h"
#include "lobby/Character.h"
#include "lobby/SplashScene.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"

using namespace engine;

namespace {

constexpr int kPlayerTouchId = 0;
constexpr double kDragSeconds = 1.0;
constexpr int kDragMoves = 6;

// The lobby's "LOCKED" dialog, when it shows one.
ZVMultiWindow* lockedDialogOn(WorldLayer* lobby) {
    for (Node* child : lobby->getChildren())
        if (auto* dialog = dynamic_cast<ZVMultiWindow*>(child); dialog && dialog->getKind() == kMultiWindowLobbyNotice)
            return dialog;
    return nullptr;
}

std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

}  // namespace

WorldLayer* LobbyPlay::lobbyShown() {
    Director* director = Director::getInstance();
    WorldLayer* lobby = WorldLayer::getInstance();
    if (!lobby || director->getRunningScene() != lobby->getScene() || director->getNextScene()) return nullptr;
    return lobby;
}

bool LobbyPlay::fail(const std::string& why) {
    if (_why.empty()) _why = why;
    return false;
}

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
    if (world == kVipRoomWorld || (from == kVipRoomWorld && world == 0)) {
        if (!waitUntilReady()) return false;
        if (!tapMenuItem(lobby->vipRoomButton, &miss)) return fail("the VIP-room button could not be tapped: " + miss);
        _report("the VIP-room button (\"" + lobby->vipRoomLabel->getString() + "\")");
    } else {
        // As the world picker does: the world set, and the transition scene in its world mode.
        record.worldMode = world;
        Director::getInstance()->replaceScene(
            TransitionCrossFade::create(0.5f, SplashScene::scene(kSplashToWorld, true)));
        _report("world " + std::to_string(world) + ": the transition scene, as the world picker goes");
    }
    // The new lobby shows the world's icons.
    auto inWorld = [&] {
        WorldLayer* shown = lobbyShown();
        return shown && !shown->characters.empty() && shown->characters.front()->getKind() / kSlotsPerWorld == world;
    };
    if (!stepUntil(inWorld, 120, "the lobby did not come back in world " + std::to_string(world)))
        return false;
    _report("lobby of world " + std::to_string(world));
    return true;
}

bool LobbyPlay::waitUntilReady(double seconds) {
    auto ready = [] { return lobbyShown() && lobbyShown()->isTouchEnabled(); };
    if (!stepUntil(ready, seconds, "the lobby did not take touches (no daily-bonus answer)")) return false;
    // Once per lobby: a new lobby comes with a change of scene.
    const uint64_t scenes = Director::getInstance()->getSceneChangeCount();
    if (scenes != _readyAtSceneChange) _report("daily-bonus answer in: the lobby's buttons on");
    _readyAtSceneChange = scenes;
    return true;
}

bool LobbyPlay::menuOpen(const Character* icon) {
    return icon->menuShown && icon->playItem && icon->playItem->getNumberOfRunningActions() == 0;
}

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

bool LobbyPlay::centreIcon(int position) {
    if (!waitUntilReady()) return false;
    WorldLayer* lobby = lobbyShown();
    if (!lobby || position < 0 || position >= static_cast<int>(lobby->characters.size()))
        return fail("the lobby shows no icon at position " + std::to_string(position));
    Character* icon = lobby->characters[position];
    const double spacing = 0.4 * winSize.width;
    for (int attempt = 0; attempt < 2 * kSlotsPerWorld; ++attempt) {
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
            const double dx = std::clamp(off, -spacing, spacing);
            drag(lobby, dx);
            _report(std::string("drag ") + (dx < 0 ? "left" : "right") + " " + std::to_string(std::lround(std::fabs(dx))) +
                    " pt");
        }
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
    choice.lockedMessage = dialog->getMessageLabel()->getString();
    _report(dialog->getTitleLabel()->getString() + ": " + oneLine(choice.lockedMessage));
    if (!stepUntil([&] { return dialog->getCancelItem()->isEnabled(); }, 2, "the dialog did not take its OK"))
        return false;
    if (!tapMenuItem(dialog->getCancelItem(), &miss)) return fail("the dialog's OK could not be tapped: " + miss);
    if (!stepUntil([&] { return !lockedDialogOn(lobby); }, 2, "the dialog did not close")) return false;
    _report("OK");
    return true;
}

bool LobbyPlay::creditsLabelShows(double credits) {
    WorldLayer* lobby = lobbyShown();
    if (!lobby || !lobby->creditsLabel) return fail("the lobby shows no credits label");
    const std::string shown = lobby->creditsLabel->getString();
    if (shown != numberWithCommas(credits))
        return fail("the lobby's credits label shows " + shown + ", the record holds " + numberWithCommas(credits));
    _report("credits label " + shown + ", as the record");
    return true;
}
