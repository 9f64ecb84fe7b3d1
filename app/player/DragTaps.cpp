// What the player drags in the bonus scenes played by drags: in the oyster scene a swimming
// seahorse into the next oyster in turn (touch down on it, two moves into the oyster's lower three
// quarters so that it opens, touch up there), once the scene takes touches. Each drag is noted
// (the seahorse, the oyster and what the feeding pays); takeBonusDragLines hands the notes over.
#include <utility>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "bonus/BonusOceanReefScene.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

constexpr int kDragTouchId = 0;

std::vector<std::string> dragLines;

template <typename T>
T* runningBonusLayer() {
    Director* director = Director::getInstance();
    if (director->getNextScene()) return nullptr;
    return childOf<T>(director->getRunningScene());
}

std::string pointText(const Vec2& p) {
    return "(" + std::to_string(static_cast<int>(p.x + 0.5f)) + ", " + std::to_string(static_cast<int>(p.y + 0.5f)) + ")";
}

// ---- the oyster scene ----------------------------------------------------------------------------

int reefOysterTurn = 0;

Vec2 seahorseOnScreen(BonusOceanReefScene* reef, int j) {
    Node* block = reef->orbitMover->getParticleNodeIndex(j);
    return reef->orbitMover->convertToWorldSpace(block->getPosition());
}

// The first seahorse that swims, fully seen, inside the window and clear of the oysters.
int visibleSwimmingSeahorse(BonusOceanReefScene* reef) {
    for (int j = 0; j < reef->orbitMover->count; ++j) {
        Node* block = reef->orbitMover->getParticleNodeIndex(j);
        if (!block || !block->isVisible() || reef->seahorseState(j) != BonusOceanReefScene::kSwimming) continue;
        const Vec2 p = seahorseOnScreen(reef, j);
        const Size b = block->getBoundingBox().size;
        const float hw = std::abs(b.width) / 2, hh = std::abs(b.height) / 2;
        if (p.x < hw || p.y < hh || p.x > winSize.width - hw || p.y > winSize.height - hh) continue;
        if (reef->oysterAt(reef->convertToNodeSpace(p)) >= 0) continue;
        return j;
    }
    return -1;
}

bool dragSeahorse(BonusOceanReefScene* reef, std::string* miss) {
    if (reef->phase != BonusSceneFrame::kPhaseWaiting || BonusOceanReefScene::inputLocked || !reef->orbitMover)
        return false;
    const int j = visibleSwimmingSeahorse(reef);
    if (j < 0) return false;
    const int oyster = reefOysterTurn % BonusOceanReefScene::kOysters;
    BGOyster* shell = reef->oysters[oyster];
    if (!shell) return false;
    const Vec2 from = seahorseOnScreen(reef, j);
    const float h = std::abs(shell->getBoundingBox().size.height);
    const Vec2 into = reef->convertToWorldSpace(shell->getPosition() - Vec2(0, 0.1f * h));

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->touchesBegan({{kDragTouchId, from}});
    if (!reef->dragging) {
        dispatcher->touchesCancelled({{kDragTouchId, from}});
        if (miss) *miss = missedTap(from, "the seahorse " + std::to_string(j));
        return false;
    }
    const int taken = reef->draggedIndex;
    dispatcher->touchesMoved({{kDragTouchId, into}});
    dispatcher->touchesMoved({{kDragTouchId, into}});
    const bool opened = shell->state == kOysterOpen;
    const int k = reef->pickIndex;
    dispatcher->touchesEnded({{kDragTouchId, into}});
    if (!opened || reef->pickIndex != k + 1) {
        if (miss)
            *miss = "the seahorse " + std::to_string(taken) + " dragged to " + pointText(into) + " was not fed to oyster " +
                    std::to_string(oyster) + (opened ? "" : " (it did not open)");
        return false;
    }
    ++reefOysterTurn;
    std::string line = "  seahorse " + std::to_string(taken) + " fed to oyster " + std::to_string(oyster) + ": ";
    const int v = k < static_cast<int>(reef->pickSequence.size()) ? reef->pickSequence[k] : kFrogPick;
    if (v >= 1 && v < kPrizeLadderSize) {
        line += "prize " + numberWithCommas(reef->prizeLadder[v]);
        if (k + 1 >= BonusOceanReefScene::kSeahorses) line += ", the last seahorse, the end";
    } else {
        line += "the frog, the end";
    }
    dragLines.push_back(std::move(line));
    return true;
}

}  // namespace

bool tapBonusDrag(std::string* miss) {
    if (auto* reef = runningBonusLayer<BonusOceanReefScene>()) return dragSeahorse(reef, miss);
    return false;
}

std::vector<std::string> takeBonusDragLines() { return std::exchange(dragLines, {}); }
