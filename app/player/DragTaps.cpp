// What the player drags in the bonus scenes played by drags: in the oyster scene a swimming
// seahorse into the next oyster in turn (touch down on it, two moves into the oyster's lower three
// quarters so that it opens, touch up there), once the scene takes touches; in the wave scenes each
// stone or cup in turn onto a free cell's centre, while the stage waits for its pieces. Each
// feeding is noted (the seahorse, the oyster and what it pays), and each stage's occupied cells
// with what they hold; takeBonusDragLines hands the notes over.
#include <utility>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "bonus/BonusOceanReefScene.h"
#include "bonus/BonusWaveScenes.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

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

// ---- the wave scenes -----------------------------------------------------------------------------

std::string cellName(int cell) {
    return "(" + std::to_string(cell % BonusWaveScene::kColumns) + ", " + std::to_string(cell / BonusWaveScene::kColumns) +
           ")";
}

// What an occupied cell holds this stage.
std::string cellContent(const BonusWaveScene* wave, int cell) {
    const int v = wave->cellPrize[cell];
    if (v == kStageFrog) return "frog";
    if (v >= 1 && v < kPrizeLadderSize) return numberWithCommas(wave->prizeLadder[v]);
    return "empty";
}

bool dragPiece(BonusWaveScene* wave, std::string* miss) {
    if (wave->phase != BonusSceneFrame::kPhaseWaiting || wave->selectedPiece != 0) return false;
    int i = 0;
    while (i < BonusWaveScene::kPieces && (!wave->pieces[i] || wave->piecePlacedFlag(i))) ++i;
    if (i == BonusWaveScene::kPieces) return false;
    Sprite* piece = wave->pieces[i];
    // A piece at rest, fully shown.
    if (piece->getNumberOfRunningActions() > 0 || piece->getOpacity() < 255) return false;
    // The free cells taken in turn from a stage's own first cell, so that the occupied cells (and
    // the slots under them) differ from stage to stage.
    // A cell where the piece would cover another piece still at home is passed over while
    // another is free (the first touched piece is the one taken).
    const int start = (wave->currentStage * 3) % BonusWaveScene::kCells;
    int cell = -1, covering = -1;
    for (int k = 0; k < BonusWaveScene::kCells && cell < 0; ++k) {
        const int c = (start + k) % BonusWaveScene::kCells;
        if (!wave->cellFree(c)) continue;
        const Rect& r = wave->cellRects[c];
        const Size b = piece->getBoundingBox().size;
        const Rect lying(r.getMidX() - b.width / 2, r.getMidY() - b.height / 2, b.width, b.height);
        bool covers = false;
        for (int other = 0; other < BonusWaveScene::kPieces; ++other)
            if (other != i && wave->pieces[other] && !wave->piecePlacedFlag(other) &&
                wave->pieces[other]->getBoundingBox().intersectsRect(lying))
                covers = true;
        if (!covers) cell = c;
        else if (covering < 0) covering = c;
    }
    if (cell < 0) cell = covering;
    if (cell < 0) return false;
    const Rect& r = wave->cellRects[cell];
    const Vec2 from = wave->convertToWorldSpace(piece->getPosition());
    const Vec2 to = wave->convertToWorldSpace(Vec2(r.getMidX(), r.getMidY()));

    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->touchesBegan({{kDragTouchId, from}});
    if (wave->selectedPiece != i + 1) {
        dispatcher->touchesCancelled({{kDragTouchId, from}});
        if (miss) *miss = missedTap(from, "the piece " + std::to_string(i));
        return false;
    }
    dispatcher->touchesMoved({{kDragTouchId, to}});
    dispatcher->touchesEnded({{kDragTouchId, to}});
    if (!wave->piecePlacedFlag(i) || wave->cellPiece[cell] != piece->getTag()) {
        if (miss) *miss = "the piece " + std::to_string(i) + " dropped at " + pointText(to) + " did not lie down on cell " + cellName(cell);
        return false;
    }
    if (wave->occupiedCells() == BonusWaveScene::kPieces) {
        // The third piece is down: the stage's slots lie under the occupied cells.
        std::string line = "  stage " + std::to_string(wave->currentStage + 1) + " cells";
        for (int c = 0; c < BonusWaveScene::kCells; ++c)
            if (!wave->cellFree(c)) line += " " + cellName(c) + " " + cellContent(wave, c);
        dragLines.push_back(std::move(line));
    }
    return true;
}

}  // namespace

bool tapBonusDrag(std::string* miss) {
    if (auto* reef = runningBonusLayer<BonusOceanReefScene>()) return dragSeahorse(reef, miss);
    if (auto* wave = runningBonusLayer<BonusWaveScene>()) return dragPiece(wave, miss);
    return false;
}

std::vector<std::string> takeBonusDragLines() { return std::exchange(dragLines, {}); }
