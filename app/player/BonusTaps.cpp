// What waits for the player's tap on the bonus road: the bonus overlay over the slot screen, a
// bonus scene's tutorial, then its boxes, the first one that can be opened; a palm scene's plants
// (a plant in turn, stage after stage); a question-mark scene's marks (one a row, once the row takes
// taps) and the volcano's disc; in a ring-catch scene, in every frame, the ring a piece is flying
// through.
#include <utility>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "bonus/BonusBoxScenes.h"
#include "bonus/BonusPalmScenes.h"
#include "bonus/BonusQuestionMarkScenes.h"
#include "bonus/BonusRingScenes.h"
#include "bonus/BonusGameWait.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "catalogue/Helpers.h"
#include "slot/GameControllerView.h"

using namespace engine;

namespace {

std::vector<std::string> catchLines;

BonusRingScene* runningRingScene() {
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (!running || director->getNextScene()) return nullptr;
    for (Node* child : running->getChildren())
        if (auto* scene = dynamic_cast<BonusRingScene*>(child)) return scene;
    return nullptr;
}

}  // namespace

MenuItem* nextBonusTap() {
    if (GameControllerView* screen = GameControllerView::getInstance()) {
        for (Node* child : screen->getChildren())
            if (auto* overlay = dynamic_cast<BonusGameWait*>(child); overlay && overlay->isWaitingForTap())
                return overlay->tapButton;
    }
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (!running || director->getNextScene()) return nullptr;
    for (Node* child : running->getChildren()) {
        if (auto* greece = dynamic_cast<BonusGreeceScene*>(child); greece && greece->tutorialButton)
            return greece->tutorialButton->isEnabled() ? greece->tutorialButton : nullptr;
        if (auto* palm = dynamic_cast<BonusPalmScene*>(child)) {
            MenuItem* plant = palm->palmItems[palm->currentStage % BonusPalmScene::kPlants];
            return plant && plant->isEnabled() && !palm->gameOverFlag() ? plant : nullptr;
        }
        if (auto* marks = dynamic_cast<BonusQuestionMarkScene*>(child)) {
            if (auto* volcano = dynamic_cast<BonusAncientVolcanoScene*>(marks)) {
                MenuItem* disc = volcano->discItems[0];
                if (disc && disc->isEnabled()) return disc;
            }
            if (marks->tapLockFlag() || !marks->rowMenu || marks->rowMenu->getChildrenCount() == 0) return nullptr;
            const auto& row = marks->rowMenu->getChildren();
            return dynamic_cast<MenuItem*>(row[marks->rowIndex % row.size()]);
        }
        if (auto* scene = dynamic_cast<BonusBoxScene*>(child)) {
            for (int i = 0; i < scene->boxCount(); ++i) {
                const _bg2Box& box = scene->boxes[i];
                if (!box.opened && box.button && box.button->isEnabled()) return box.button;
            }
        }
    }
    return nullptr;
}

bool tapBonusWaitingPopup(std::string* miss) {
    MenuItem* item = nextBonusTap();
    if (item) return tapMenuItem(item, miss);
    // A ring-catch scene looked at now and then still catches what flies through a ring then.
    return tapBonusCatch(miss);
}

bool tapBonusCatch(std::string* miss) {
    BonusRingScene* scene = runningRingScene();
    if (!scene || scene->phase != BonusSceneFrame::kPhaseWaiting) return false;
    for (int i = 0; i < scene->ringCount(); ++i) {
        MenuItem* ring = scene->rings[i];
        if (!ring || !ring->isVisible() || !ring->isEnabled()) continue;
        const int piece = scene->pieceInRing(i);
        if (piece < 0) continue;
        const double before = scene->displayedWin;
        if (!tapMenuItem(ring, miss)) return false;
        std::string line = "  ring " + std::to_string(i) + " piece " + std::to_string(piece) + ": ";
        if (ring->isEnabled()) {
            line += "a miss, nothing caught";
        } else if (scene->phase == BonusSceneFrame::kPhaseFrog) {
            line += "the frog, the end";
        } else {
            line += "prize " + numberWithCommas(scene->displayedWin - before);
        }
        catchLines.push_back(std::move(line));
        return true;
    }
    return false;
}

std::vector<std::string> takeBonusCatchLines() { return std::exchange(catchLines, {}); }
