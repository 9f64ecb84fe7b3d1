/*
 * Builds one of four faces of a river challenge popup and runs the collecting of a reached step.
 * init chooses the face: the how-to panel stands alone, while the other three share a board of
 * islands and a boat, two of them with a challenge panel over it. The buttons of the challenge
 * faces and the map's close button run through onChallengeCollectTouch, which either claims the
 * step and starts the count-down in update or closes the popup. _claimed lets a step be paid once,
 * and _closing lets the closing animation start once.
 */
#include "daily/RiverUILayer.h"

#include <cstdio>
#include <string>

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "daily/DailyWidgets.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

using namespace engine;
using daily::addLabelAt;
using daily::addSpriteAt;

namespace {

constexpr const char* kOkNormal = "river/ror_new_pop_ok_normal.png";
constexpr const char* kOkPressed = "river/ror_new_pop_ok_pressed.png";
constexpr int kBoatTag = 1;
constexpr float kCountDownSeconds = 5;

std::string islandPicture(int type) { return std::string("river/") + RiverItemSpriteName[type]; }

// A button of the two OK pictures with its caption, at a point given as fractions of the parent.
MenuItemImage* addCaptionButton(Menu* menu, Node* parent, const char* caption, const MenuCallback& callback) {
    MenuItemImage* button = MenuItemImage::create(kOkNormal, kOkPressed, callback);
    const Size s = parent->getContentSize();
    button->setPosition(Vec2(s.width * 0.5f, 0));
    addLabelAt(button, caption, daily::kArialBlack, 30, Vec2(0.5f, 0.5f));
    menu->addChild(button);
    return button;
}

}  // namespace

RiverUILayer* RiverUILayer::createRiverUILayer(RiverType kind) { return createObject<RiverUILayer>(kind); }

int RiverUILayer::getRiverAchievementDoneCount(int row) { return riverDoneCount(row); }

bool RiverUILayer::isRiverAchivementDone(int row, RiverAchivementType type, int* progress) {
    return riverChallengeDone(row, type, progress);
}

double RiverUILayer::claimRiverReward(int row, int step) { return claimRiverStep(row, step); }

// The kind has to be stored before anything is built, since addBoard and addChallengePanel read
// it. The collected count is read once and handed to both, so board and panel show the same step.
bool RiverUILayer::init(RiverType k) {
    if (!Layer::init()) return false;
    kind = k;
    const int done = riverDoneCount(locationIndex);
    const bool challengeFace = kind == kRiverNewChallenge || kind == kRiverChallengeComplete;
    // All ten collected: there is no step to show or collect.
    if (challengeFace && riverChallengeForStep(done) < 0) return false;
    if (kind == kRiverIntro) {
        addHowToPanel();
        return true;
    }
    addBoard(done);
    if (challengeFace) addChallengePanel(done);
    return true;
}

void RiverUILayer::addBoard(int done) {
    daily::addTouchShield(this, "temno_blank.png", 0);
    board = Sprite::create("river/ror_game_back.png");
    const Size b = board->getContentSize();
    // Width and height are stretched separately to fill the window; a picture without size is left
    // alone, as it would divide by zero. Children are placed in fractions of the unscaled size b
    // because the board's scale applies to them too.
    if (b.width > 0 && b.height > 0) board->setScale(winSize.width / b.width, winSize.height / b.height);
    board->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(board, 1);

    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    board->addChild(menu, 2);
    for (int i = 0; i < kRiverStepCount; ++i) {
        // With done at 3, islands 0 to 3 show their pictures, 4 onward show question marks, and
        // just island 3 can be tapped. With all steps collected no index equals done, so none is
        // enabled.
        const std::string picture = i > done ? std::string("river/ror_game_question.png") : islandPicture(riverStepOrder[i]);
        MenuItemImage* island = MenuItemImage::create(picture, picture, [this](Ref* sender) { onItemTouch(sender); });
        island->setTag(i);
        island->setAnchorPoint(Vec2(0.5f, 0.0f));
        island->setPosition(Vec2(b.width * islandPos[i].x, b.height * islandPos[i].y));
        island->setEnabled(i == done);
        // The random pause puts the islands out of step with each other. It is part of the
        // repeated sequence, so it returns before each bob; the two moves cancel out, so an island
        // doesn't drift.
        const float pause = static_cast<float>(Random::effectUniform() * 1.5);
        island->runAction(RepeatForever::create(Sequence::create(DelayTime::create(pause),
                                                                 MoveBy::create(1.0f, Vec2(0, 10)),
                                                                 MoveBy::create(1.0f, Vec2(0, -10)), nullptr)));
        menu->addChild(island);
        islands.push_back(island);
    }

    // On the map face done can be 10, one past the last island, so boatPos needs a place for that
    // count too.
    const RiverBoatPlace& place = boatPos[done];
    boat = Sprite::create("river/ror_game_boat.png");
    boat->setPosition(Vec2(b.width * place.x, b.height * place.y));
    if (place.facing < 0) boat->setFlippedX(true);
    board->addChild(boat, 1, kBoatTag);

    if (kind == kRiverMap) {
        // The shared handler finds nothing to claim on this face and goes straight to closing. The
        // challenge faces get their close button from their own panel.
        closeButton = daily::makeCloseButton([this](Ref* sender) { onChallengeCollectTouch(sender); });
        closeButton->setScale(0.75f);
        closeButton->setPosition(Vec2(b.width * 0.965f, b.height * 0.95f));
        menu->addChild(closeButton);
    }
}

void RiverUILayer::addChallengePanel(int done) {
    const bool complete = kind == kRiverChallengeComplete;
    // init has turned away machines without a current step, so type is a valid index for the
    // picture, text and target tables below.
    const int type = riverChallengeForStep(done);
    daily::addTouchShield(this, "temno.png", 2);
    panel = Sprite::create("river/ror_challenge_frame_back.png");
    panel->setScale(fScaleN);
    panel->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(panel, 3);
    CommonUtiles::animatePopup(panel);

    if (complete) {
        for (const char* file : {"return_bonus/Particles_1.plist", "return_bonus/Particles_2.plist"}) {
            ParticleSystemQuad* particles = ParticleSystemQuad::create(file);
            const Size s = panel->getContentSize();
            particles->setPosition(Vec2(s.width * 0.5f, s.height * 0.9f));
            particles->setScale(0.6f);
            panel->addChild(particles, 0);
        }
    }
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 2);
    okButton = addCaptionButton(menu, panel, complete ? "COLLECT" : "OK",
                                [this](Ref* sender) { onChallengeCollectTouch(sender); });
    // This button shares COLLECT's handler: on the complete face a first tap here claims the step
    // as well, and on the new-challenge face both buttons just close.
    closeButton = daily::makeCloseButton([this](Ref* sender) { onChallengeCollectTouch(sender); });
    closeButton->setScale(0.75f);
    const Size s = panel->getContentSize();
    closeButton->setPosition(Vec2(s.width * 0.965f, s.height * 0.965f));
    menu->addChild(closeButton);

    titleLabel = addLabelAt(panel, complete ? "CHALLENGE COMPLETE!" : "NEW CHALLENGE", daily::kEbrima, 30,
                            Vec2(0.5f, 0.842f));
    addLabelAt(panel, "CHALLENGE:", daily::kArialBlack, 24, Vec2(0.285f, 0.7f));
    addLabelAt(panel, "REWARDS:", daily::kArialBlack, 24, Vec2(0.71f, 0.7f));
    addSpriteAt(panel, islandPicture(type), Vec2(0.285f, 0.45f))->setScale(1.2f);
    const std::string text = riverChallengeTexts[type];
    challengeLabel = addLabelAt(panel, text, daily::kArialBlack, 25, Vec2(0.285f, 0.28f));
    // Texts of up to 18 characters keep their size and longer ones shrink in proportion: 24
    // characters give 0.75. An empty text yields infinity, which is not below 1, so its scale is
    // left alone.
    const float shrink = 18.0f / static_cast<float>(text.size());
    if (shrink < 1) challengeLabel->setScale(shrink);
    int progress = 0;
    riverChallengeDone(locationIndex, type, &progress);
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%d/%d", progress, riverTargets[type]);
    progressLabel = addLabelAt(panel, numbers, daily::kArialBlack, 30, Vec2(0.285f, 0.23f));
    addSpriteAt(panel, "river/ror_challenge_shining.png", Vec2(0.7f, 0.35f));
    addSpriteAt(panel, "river/ror_challenge_coins.png", Vec2(0.7f, 0.45f));
    rewardLabel = addLabelAt(panel, complete ? numberWithCommas(riverRewards[done]) : "???????", daily::kArialBlack, 40,
                             Vec2(0.7f, 0.25f));
}

void RiverUILayer::addHowToPanel() {
    daily::addTouchShield(this, "temno.png", 0);
    panel = Sprite::create("river/ror_new_pop_back.png");
    panel->setScale(fScaleN * 1.2f);
    panel->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(panel, 1);
    CommonUtiles::animatePopup(panel);

    addSpriteAt(panel, "river/ror_new_pop_logo.png", Vec2(0.5f, 0.8f))->setScale(0.75f);
    static const char* const lines[4] = {
        "Complete the Challenges to Collect Rewards",
        "Each Completed Challenge moves you\ncloser to the grand prize reward",
        "The Final Grand Prizers at the end of the\nevent will grant a large prizes",
        "The more you bet along the way, the bigger\nyour ultimate reward!",
    };
    static const float heights[4] = {0.65f, 0.55f, 0.41f, 0.27f};
    for (int i = 0; i < 4; ++i) {
        addSpriteAt(panel, "bonus_common/gold_point.png", Vec2(0.1f, heights[i]));
        Label* text = addLabelAt(panel, lines[i], daily::kEbrima, 23, Vec2(0.15f, heights[i]), Vec2(0, 0.5f));
        text->setLineHeight(28);
    }
    Menu* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    panel->addChild(menu, 2);
    okButton = addCaptionButton(menu, panel, "OK", [this](Ref* sender) { onHelpOKTouch(sender); });
    closeButton = daily::makeCloseButton([this](Ref* sender) { onBackTouch(sender); });
    closeButton->setScale(0.75f);
    const Size s = panel->getContentSize();
    closeButton->setPosition(Vec2(s.width * 0.987f, s.height * 0.987f));
    menu->addChild(closeButton);
}

// ---- buttons --------------------------------------------------------------------------------------

void RiverUILayer::onHelpOKTouch(Ref*) { closePopup(); }

void RiverUILayer::onBackTouch(Ref*) { closePopup(); }

void RiverUILayer::onItemTouch(Ref*) {
    // A tap during the closing animation is ignored, and without a parent there is nothing to hold
    // the new face. This popup isn't closed: the new face lies over it.
    if (_closing || !getParent()) return;
    if (RiverUILayer* next = createRiverUILayer(kRiverNewChallenge)) getParent()->addChild(next, 100);
}

void RiverUILayer::onChallengeCollectTouch(Ref*) {
    if (_closing) return;
    if (kind == kRiverChallengeComplete && !_claimed) {
        // The step is looked up again at the tap rather than kept from init, and the target is
        // checked before the claim, so an unreached step yields 0 and falls through to closing.
        const int done = riverDoneCount(locationIndex);
        const int type = riverChallengeForStep(done);
        const double reward = type >= 0 && riverChallengeDone(locationIndex, type, nullptr)
                                  ? claimRiverStep(locationIndex, done)
                                  : 0;
        if (reward > 0) {
            // The claim has already been made here, so the count-down is only display. A second
            // tap skips this branch because of _claimed and closes the popup, which also stops the
            // count before it can open the next face.
            _claimed = true;
            amountLeft = reward;
            amountPerSecond = reward / kCountDownSeconds;
            scheduleUpdate();
            return;
        }
    }
    // Any other button, a step not reached, or a tap while the coins count down: the popup closes
    // (nothing is paid again).
    closePopup();
}

void RiverUILayer::update(float dt) {
    // A claim of 1,000,000 runs at 200,000 a second, so a frame of 0.25 s takes off 50,000. The
    // last frame can overshoot, so zero is written outright instead of a negative rest.
    amountLeft -= amountPerSecond * dt;
    if (amountLeft <= 0) {
        amountLeft = 0;
        if (rewardLabel) rewardLabel->setString(numberWithCommas(0));
        unscheduleUpdate();
        // Set before the animation, so a tap meanwhile can't start a second one through
        // closePopup.
        _closing = true;
        daily::closePanelThen(panel, [this] { finishCollect(); });
        return;
    }
    if (rewardLabel) rewardLabel->setString(numberWithCommas(amountLeft));
    playEffect("sound/combo1.mp3");
}

void RiverUILayer::finishCollect() {
    // The next face is added while this layer still has a parent. After the machine's last step
    // createRiverUILayer gives null, and the popup just leaves.
    Node* parent = getParent();
    if (parent)
        if (RiverUILayer* next = createRiverUILayer(kRiverNewChallenge)) parent->addChild(next, 100);
    leave();
}

void RiverUILayer::closePopup() {
    if (_closing) return;
    _closing = true;
    // Stops a running count-down, so finishCollect can't follow once a tap has closed the popup.
    // The panel is null on the map face and is passed on as it is.
    unscheduleUpdate();
    daily::closePanelThen(panel, [this] { leave(); });
}

void RiverUILayer::leave() { daily::reportCloseAndLeave(this, delegate); }
