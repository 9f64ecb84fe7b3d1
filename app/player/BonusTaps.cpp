// What waits for the player's tap on the bonus road: the bonus overlay over the slot screen, a
// bonus scene's tutorial, then its boxes, the first one that can be opened; a palm scene's plants
// (a plant in turn, stage after stage); a question-mark scene's marks (one a row, once the row takes
// taps) and the volcano's disc; the first enabled target, circle or ring still closed of the reveal
// scenes (a tap there notes what it reveals); in a ring-catch scene, in every frame, the ring a
// piece is flying through.
#include <string>
#include <utility>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "bonus/BonusBoxScenes.h"
#include "bonus/BonusFruitScenes.h"
#include "bonus/BonusGameWait.h"
#include "bonus/BonusPalmScenes.h"
#include "bonus/BonusQuestionMarkScenes.h"
#include "bonus/BonusRigScenes.h"
#include "bonus/BonusRingScenes.h"
#include "bonus/BonusSmashGeneral.h"
#include "catalogue/Helpers.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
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

// What the scene's next pick reveals: its prize, or the end (the frog, or the end sign).
std::string revealed(const BonusSceneFrame& scene, const char* end) {
    const int i = scene.pickIndex;
    const int v = i >= 0 && i < static_cast<int>(scene.pickSequence.size()) ? scene.pickSequence[i] : kFrogPick;
    if (v < 1 || v >= kPrizeLadderSize) return std::string("shows ") + end;
    return "pays " + numberWithCommas(scene.prizeLadder[v]);
}

struct Pick {
    MenuItem* item = nullptr;
    std::string line;  // what the tap reveals; empty for a tap that reveals nothing of its own
};

// The tap a bonus scene's layer waits for; false when the child is no bonus scene of these.
bool nextPick(Node* child, Pick& pick) {
    if (auto* greece = dynamic_cast<BonusGreeceScene*>(child); greece && greece->tutorialButton) {
        if (greece->tutorialButton->isEnabled()) pick.item = greece->tutorialButton;
        return true;
    }
    if (auto* palm = dynamic_cast<BonusPalmScene*>(child)) {
        MenuItem* plant = palm->palmItems[palm->currentStage % BonusPalmScene::kPlants];
        if (plant && plant->isEnabled() && !palm->gameOverFlag()) pick.item = plant;
        return true;
    }
    if (auto* marks = dynamic_cast<BonusQuestionMarkScene*>(child)) {
        if (auto* volcano = dynamic_cast<BonusAncientVolcanoScene*>(marks)) {
            MenuItem* disc = volcano->discItems[0];
            if (disc && disc->isEnabled()) {
                pick.item = disc;
                return true;
            }
        }
        if (marks->tapLockFlag() || !marks->rowMenu || marks->rowMenu->getChildrenCount() == 0) return true;
        const auto& row = marks->rowMenu->getChildren();
        pick.item = dynamic_cast<MenuItem*>(row[marks->rowIndex % row.size()]);
        return true;
    }
    if (auto* scene = dynamic_cast<BonusBoxScene*>(child)) {
        for (int i = 0; i < scene->boxCount(); ++i) {
            const _bg2Box& box = scene->boxes[i];
            if (!box.opened && box.button && box.button->isEnabled()) {
                pick.item = box.button;
                break;
            }
        }
        return true;
    }
    if (auto* gallery = dynamic_cast<BonusSmashGeneral*>(child)) {
        for (int i = 0; i < gallery->boxCount(); ++i) {
            const _bg2Box& target = gallery->items[i];
            if (!target.opened && target.button && target.button->isEnabled()) {
                pick = {target.button, "  target " + std::to_string(i + 1) + " " + revealed(*gallery, "the frog")};
                break;
            }
        }
        return true;
    }
    if (auto* fruit = dynamic_cast<BonusFruitCircleScene*>(child)) {
        for (int k = 0; k < BonusFruitCircleScene::kCircleCount; ++k) {
            MenuItem* circle = fruit->circleAt(k);
            if (circle && circle->isEnabled()) {
                pick = {circle, "  circle " + std::to_string(k + 1) + " " + revealed(*fruit, "the end sign")};
                break;
            }
        }
        return true;
    }
    if (auto* rig = dynamic_cast<BonusHiddenCaveScene*>(child)) {
        const bool slingshot = dynamic_cast<BonusPinnochioScene*>(rig) != nullptr;
        for (size_t k = 0; k < rig->rigItems.size(); ++k) {
            MenuItem* ring = rig->rigItems[k];
            if (!ring->isEnabled()) continue;
            std::string line = "  rig " + std::to_string(k + 1);
            if (slingshot) line += " (item bg_item_" + std::to_string(k + 1) + ".png)";
            pick = {ring, line + " " + revealed(*rig, "the end sign")};
            break;
        }
        return true;
    }
    return false;
}

Pick nextTap() {
    if (GameControllerView* screen = GameControllerView::getInstance()) {
        for (Node* child : screen->getChildren())
            if (auto* overlay = dynamic_cast<BonusGameWait*>(child); overlay && overlay->isWaitingForTap())
                return {overlay->tapButton, ""};
    }
    Director* director = Director::getInstance();
    Scene* running = director->getRunningScene();
    if (!running || director->getNextScene()) return {};
    Pick pick;
    for (Node* child : running->getChildren())
        if (nextPick(child, pick)) break;
    return pick;
}

}  // namespace

MenuItem* nextBonusTap() { return nextTap().item; }

bool tapBonusWaitingPopup(std::string* miss) {
    Pick pick = nextTap();
    if (pick.item) {
        if (!tapMenuItem(pick.item, miss)) return false;
        if (!pick.line.empty()) catchLines.push_back(std::move(pick.line));
        return true;
    }
    if (tapBonusDrag(miss)) return true;
    if (miss && !miss->empty()) return false;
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
