/*
 * Runs a shooting-gallery bonus scene in which tapped targets break and show prizes until the frog
 * appears or the picks run out. Set-up has two stages: init builds the background, gun and
 * curtains, then setItemPositions creates the targets from placement records and composes the
 * prizes. A tap passes through boxAction, animatePrizeFor and makePaymentOrFrog, each starting the
 * next from a timed action, and the last hands over to continueAfterPayment or animationEnd. Those
 * steps share pickIndex, which they only read, so they all see the same entry of pickSequence.
 * Targets and prizes are children of the background and use its coordinates.
 */
#include "bonus/BonusSmashGeneral.h"

#include <stdlib.h>

#include <algorithm>

#include "bonus/RevealSceneParts.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// The gallery's background is drawn for this size; without the picture the targets stand on an
// empty one of it.
constexpr float kBackgroundWidth = 1136;
constexpr float kBackgroundHeight = 768;

// These orders belong to different parents: the background sits in the layer, targets and broken
// pictures sit in the background, and buttons and glows sit inside a target.
constexpr int kBackgroundZ = -2;
constexpr int kTargetZ = 1;
constexpr int kBrokenZ = 0;
constexpr int kButtonZ = 1;
constexpr int kGlowZ = 6;

// A missing key reads as 0, so a record without x or y puts its target on the left or bottom edge.
double numberAt(const ValueMap& record, const char* key) {
    const auto it = record.find(key);
    return it == record.end() ? 0.0 : it->second.asDouble();
}

}  // namespace

BonusSmashGeneral::~BonusSmashGeneral() {
    // Gives back the reference taken by the retain in init; the pointer is null if init stopped
    // before the gun was loaded.
    if (gunAnimation) gunAnimation->release();
}

// The targets are built only once init has succeeded, because they need its background and sheets.
// The records are captured by reference, which holds because the callback runs within wrapLayer,
// before the layer enters the scene.
Scene* BonusSmashGeneral::sceneWith(BonusSmashGeneral* layer, BonusGameType type, const ValueVector& records) {
    return wrapLayer(layer, type, [&records](BonusSceneFrame* made) {
        static_cast<BonusSmashGeneral*>(made)->setItemPositions(records);
    });
}

// ---- set-up ------------------------------------------------------------------------------------------

bool BonusSmashGeneral::init(BonusGameType type) {
    if (!beginSetUp(type)) return false;
    loadBonusSheet("items");
    addCoinSheet();

    const float W = winSize.width, H = winSize.height;
    backgroundSprite = loadBonusSprite("bgame_bg.jpg");
    Size picture = backgroundSprite ? backgroundSprite->getContentSize() : Size();
    if (!(picture.width > 0 && picture.height > 0)) {
        // No picture: an empty background of the art's size keeps the targets in their places.
        backgroundSprite = Sprite::create();
        picture = Size(kBackgroundWidth, kBackgroundHeight);
        backgroundSprite->setContentSize(picture);
    }
    background = backgroundSprite;
    stretchX = W / picture.width;
    stretchY = H / picture.height;
    sceneScale = std::min(stretchX, stretchY);
    // The larger factor makes the picture cover the window, with the excess cut off. For a 1136 x
    // 768 picture in a 2048 x 1536 window the factors are about 1.80 and 2.0, so the picture is
    // drawn at 2.0 and loses 112 units on each side.
    coverScale = std::max(stretchX, stretchY);
    backgroundSprite->setScale(coverScale);
    backgroundSprite->setPosition(W / 2, H / 2);
    addChild(backgroundSprite, kBackgroundZ);

    loadBonusSheet("gun");
    gunAnimation = createFrameAnimation("gun_%d.png", 10, 1.0f);
    // The layer keeps its own reference, so gunAnimation stays valid for every shot whatever
    // happens to the cache entry.
    gunAnimation->retain();
    AnimationCache::getInstance()->addAnimation(gunAnimation, "gunAnimation");
    gunSprite = Sprite::createWithSpriteFrameName("gun_1.png");
    if (gunSprite) {
        // Anchored and placed at the origin, the gun grows from the window's bottom left corner
        // when scaled.
        gunSprite->setAnchorPoint(Vec2::ZERO);
        gunSprite->setPosition(Vec2::ZERO);
        gunSprite->setScale(coverScale);
        addChild(gunSprite);
    }
    AnimationCache::getInstance()->addAnimation(createFrameAnimation("item_break_%d.png", 5, 0.3f), "breakAnimation");

    CommonUtiles::makeUp(topCurtain, bottomCurtain, true, this);
    phase = kPhaseComposed;
    return true;
}

Animation* BonusSmashGeneral::createFrameAnimation(const char* pattern, int count, float total) {
    return reveal::frameAnimation(pattern, count, total, false);
}

// Needs a finished init. The records and their count are stored first because initBegin builds the
// field from them through initGameField, and the rules are set before makeBestGame composes the
// prizes. With 9 records the divisor is 10, at most 9 prizes are paid and the counts run from 3 to
// 11.
void BonusSmashGeneral::setItemPositions(const ValueVector& records) {
    itemPositions = records;
    itemCount = static_cast<int>(records.size());
    // T / (targets + 1) in tens, a prize for every target at most, and counts 3 .. targets + 2.
    _rules = PrizeRules{static_cast<double>(itemCount + 1), 0, itemCount, 3, itemCount + 2, 100000.0, 100};
    initBegin();
    makeBestGame();
}

// ---- the targets ----------------------------------------------------------------------------------------

void BonusSmashGeneral::initGameField() {
    // The three lists are refilled to one entry per record, so a target index is valid in each of
    // them even when its pictures are missing.
    items.assign(itemCount, _bg2Box{});
    brokenSprites.assign(itemCount, nullptr);
    itemAnchors.assign(itemCount, Vec2(0.5f, 0.0f));
    for (int i = 0; i < itemCount; ++i) getBox(items[i], i);
}

// Builds one target with its hidden broken picture and its button. If neither the item picture nor
// the placeholder can be made, the box keeps null pointers, which the other methods check for.
void BonusSmashGeneral::getBox(_bg2Box& box, int i) {
    const ValueMap empty;
    const Value& entry = itemPositions[i];
    const ValueMap& r = entry.getType() == Value::Type::MAP ? entry.asValueMap() : empty;
    const Size c = backgroundSprite->getContentSize();
    // Positions are percentages of the background's content size, before scaling: x 50 and y 25 on
    // a 1136 x 768 picture give (568, 192).
    const Vec2 p(static_cast<float>(c.width * numberAt(r, "x") / 100),
                 static_cast<float>(c.height * numberAt(r, "y") / 100));
    Vec2 anchor(0.5f, 0.0f);
    // The anchor_x key alone decides whether the record's anchor replaces the bottom centre; an
    // absent anchor_y then counts as 0.
    if (r.count("anchor_x"))
        anchor = Vec2(static_cast<float>(numberAt(r, "anchor_x")), static_cast<float>(numberAt(r, "anchor_y")));
    itemAnchors[i] = anchor;

    Sprite* target = Sprite::createWithSpriteFrameName(reveal::numbered("item_%d.png", i + 1));
    if (!target) target = placeholderSprite();
    if (!target) return;
    target->setAnchorPoint(anchor);
    target->setPosition(p);
    backgroundSprite->addChild(target, kTargetZ);
    box.boxSprite = target;

    // Shares the target's anchor and position so that it lines up exactly when animatePrizeFor
    // swaps the two.
    if (Sprite* broken = Sprite::createWithSpriteFrameName(reveal::numbered("item_open_%d.png", i + 1))) {
        broken->setAnchorPoint(anchor);
        broken->setPosition(p);
        broken->setVisible(false);
        backgroundSprite->addChild(broken, kBrokenZ);
        brokenSprites[i] = broken;
    }

    Sprite* look = Sprite::createWithSpriteFrameName(reveal::numbered("item_%d.png", i + 1));
    if (!look) look = placeholderSprite();
    if (look) {
        // The button's picture is fully transparent: it only gives the tap area its size, while
        // the target below it stays the visible art.
        look->setOpacity(0);
        auto* item = MenuItemSprite::create(look, nullptr, [this](Ref* sender) { boxAction(sender); });
        const Size t = target->getContentSize();
        item->setPosition(t.width / 2, t.height / 2);
        // The tag carries the target's index, which boxAction recovers by subtracting the base.
        item->setTag(kBoxButtonTagBase + i);
        // Stays disabled until the appearance has finished, so a target cannot be shot while it is
        // still growing.
        item->setEnabled(false);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(Vec2::ZERO);
        target->addChild(menu, kButtonZ, kBoxButtonTagBase + i);
        box.button = item;
    }
    box.opened = false;
    target->setCascadeOpacityEnabled(true);
    // Starting values for animateBoxAppear, which grows the target to scale 1 and fades it in.
    target->setScale(0.1f * sceneScale);
    target->setOpacity(0);
}

// Targets start 0.25 s apart and each takes 0.3 s. With 9 targets the last one starts at 2.01 s
// and is complete at 2.31 s, and the buttons are enabled at 2.51 s.
void BonusSmashGeneral::animateBoxAppear() {
    for (int i = 0; i < itemCount; ++i) {
        Sprite* target = items[i].boxSprite;
        if (!target) continue;
        target->runAction(Sequence::create(
            DelayTime::create(0.01f + 0.25f * i), CallFuncN::create([this](Node* n) { animateBoxAppearAction1(n); }),
            Spawn::create(ScaleTo::create(0.25f, 1.0f), FadeIn::create(0.3f), nullptr), nullptr));
    }
    runAction(Sequence::create(DelayTime::create(0.01f + 0.25f * itemCount + 0.25f),
                               CallFuncN::create([this](Node* n) { animateBoxAppearAction2(n); }), nullptr));
}

void BonusSmashGeneral::animateBoxAppearAction1(Node* target) {
    playEffect("sound/bgame2_casket_appear.mp3");
    addBonusParticle(target, "bgame1_boxglow.plist", kGlowZ);
}

void BonusSmashGeneral::animateBoxAppearAction2(Node*) {
    // The timer may fire before or after the scene begins waiting, so both phases are accepted; in
    // a later phase enabling the buttons would allow a tap during a reveal or the ending.
    if (phase == kPhaseAppearing || phase == kPhaseWaiting) enableAllBoxes();
}

void BonusSmashGeneral::disableAllBoxes() {
    for (_bg2Box& box : items)
        if (box.button) box.button->setEnabled(false);
}

void BonusSmashGeneral::enableAllBoxes() {
    for (_bg2Box& box : items)
        if (box.button) box.button->setEnabled(true);
}

// ---- a shot ------------------------------------------------------------------------------------------------

void BonusSmashGeneral::boxAction(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    const int i = node->getTag() - kBoxButtonTagBase;
    if (i < 0 || i >= itemCount || items[i].opened) return;
    playEffect("sound/lucky-choose.mp3");
    // Every button is locked at once, so a second tap cannot start another reveal while this pick
    // is being paid.
    disableAllBoxes();
    phase = kPhaseRevealing;
    if (gunSprite && gunAnimation) gunSprite->runAction(Animate::create(gunAnimation));
    // Not null here: getBox creates a button only after its target exists.
    Sprite* target = items[i].boxSprite;
    const Value& entry = itemPositions[i];
    if (entry.getType() == Value::Type::MAP) {
        const ValueMap& r = entry.asValueMap();
        if (const auto it = r.find("color"); it != r.end()) {
            // The optional tint packs red, green and blue into one integer, eight bits each:
            // 16711680 (0xff0000) becomes (255, 0, 0).
            const int rgb = it->second.asInt();
            target->setColor(Color3B(static_cast<uint8_t>((rgb >> 16) & 0xff), static_cast<uint8_t>((rgb >> 8) & 0xff),
                                     static_cast<uint8_t>(rgb & 0xff)));
        }
    }
    FiniteTimeAction* breaking = nullptr;
    if (Animation* a = AnimationCache::getInstance()->getAnimation("breakAnimation")) breaking = Animate::create(a);
    // Lasts as long as the break animation, so the reveal comes at the same moment without it.
    if (!breaking) breaking = DelayTime::create(0.3f);
    target->runAction(Sequence::create(breaking, CallFunc::create([this, i] { animatePrizeFor(i); }), nullptr));
    items[i].opened = true;
}

// Creates a transparent prize on the target's spot, in the background's space, and leaves the fade
// to the caller. Returns null when the prize picture or the target is missing, so callers must
// check.
Sprite* BonusSmashGeneral::prizeOver(int i, int ladderIndex, float scale, int z) {
    Sprite* prize = Sprite::createWithSpriteFrameName(getPrizeFrameName(ladderIndex));
    Sprite* target = items[i].boxSprite;
    if (!prize || !target) return nullptr;
    prize->setOpacity(0);
    prize->setScale(scale);
    prize->setAnchorPoint(itemAnchors[i]);
    prize->setPosition(target->getPosition());
    backgroundSprite->addChild(prize, z);
    return prize;
}

void BonusSmashGeneral::animatePrizeFor(int i) {
    // An index past the end of the sequence counts as the frog, so the game still reaches its end.
    const int v = pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    Sprite* target = items[i].boxSprite;
    if (Sprite* prize = prizeOver(i, v, 1.0f, target->getLocalZOrder() + 1)) {
        prize->runAction(FadeIn::create(0.3f));
        items[i].prizeSprite = prize;
    }
    // Hiding the target also hides its button and glow, but the node stays because its z-order is
    // still used for the frog.
    target->setVisible(false);
    if (brokenSprites[i]) brokenSprites[i]->setVisible(true);
    // Just longer than the 0.3 s fade, and run on the layer so that the game goes on even without
    // a prize sprite.
    runAction(Sequence::create(DelayTime::create(0.31f), CallFunc::create([this, i] { makePaymentOrFrog(i); }), nullptr));
}

void BonusSmashGeneral::makePaymentOrFrog(int i) {
    const int v = pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    Sprite* prize = items[i].prizeSprite;
    if (v != kFrogPick) {
        phase = kPhasePaying;
        // The total is fixed before the actions start; displayedWin itself changes only when the
        // paid step runs. A ladder index out of range adds 0.
        const double newTotal = displayedWin + (v >= 0 && v < kPrizeLadderSize ? prizeLadder[v] : 0.0);
        auto* paid = CallFunc::create([this, prize, newTotal] { makePaymentOrFrogAction1(prize, newTotal); });
        // After the last target the game ends as after the frog (continueAfterPayment).
        auto* next = CallFunc::create([this] { continueAfterPayment(); });
        if (prize) {
            prize->setScale(1.0f);
            prize->runAction(Sequence::create(ScaleTo::create(0.25f, 1.2f), paid, ScaleTo::create(0.25f, 1.0f),
                                              DelayTime::create(0.6f), next, nullptr));
        } else {
            // Keeps the timing of the animated branch: payment at 0.25 s and the next step at 1.1
            // s.
            runAction(Sequence::create(DelayTime::create(0.25f), paid, DelayTime::create(0.85f), next, nullptr));
        }
        return;
    }
    phase = kPhaseFrog;
    if (prize) {
        if (Sprite* animated = addAndBeginFrogAnimationAt(prize)) {
            animated->setScale(1.0f);
            // Lifts the frog's batch above the targets, which stand at 1: for target 4 it becomes
            // 1 + 4 + 1 = 6.
            if (Node* batch = animated->getParent()) batch->setLocalZOrder(items[i].boxSprite->getLocalZOrder() + i + 1);
        }
    }
    runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] { animationEnd(); }), nullptr));
}

void BonusSmashGeneral::makePaymentOrFrogAction1(Node* prize, double newTotal) {
    playEffect("sound/bonus1-revealprize.mp3");
    const int v = pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : 0;
    const double amount = v >= 0 && v < kPrizeLadderSize ? prizeLadder[v] : 0.0;
    // Without a prize sprite the floating label appears at the middle of the background, in the
    // same coordinate space.
    const Vec2 at = prize
                        ? prize->getPosition()
                        : Vec2(backgroundSprite->getContentSize().width / 2, backgroundSprite->getContentSize().height / 2);
    addSwingLabel(at, numberWithCommas(amount), 0.8, true, backgroundSprite);
    // Must come before the assignment below, since the count-up starts from the old total: with
    // 200 shown and a prize of 50 it runs from 200 to 250.
    countWinFrom(displayedWin, newTotal, 0.5);
    displayedWin = newTotal;
}

// ---- the end -------------------------------------------------------------------------------------------------

void BonusSmashGeneral::revealUnopenedPicks() {
    // Reveals go in groups of three, 0.75 s apart: targets 0 to 2 at 0.01 s, 3 to 5 at 0.76 s, 6
    // to 8 at 1.51 s. Targets that already show a prize are left out.
    for (int i = 0; i < itemCount; ++i) {
        if (items[i].prizeSprite || !items[i].boxSprite) continue;
        runAction(Sequence::create(DelayTime::create(0.01f + 0.75f * static_cast<float>(i / 3)),
                                   CallFuncN::create([this, i](Node* n) { animationEndAction1(n, i); }), nullptr));
    }
}

void BonusSmashGeneral::animationEndAction1(Node*, int i) {
    // Checked again because this runs after a delay, when the target may have received a prize.
    if (i < 0 || i >= itemCount || items[i].prizeSprite || !items[i].boxSprite) return;
    // These pictures are drawn from the effect generator, not from pickSequence, and pay nothing.
    // A remainder of 0 becomes 6, so ladder index 0 is not shown and 6 comes from two of the seven
    // remainders.
    long v = Random::effectRand48() % 7;
    if (v == 0) v = 6;
    Sprite* target = items[i].boxSprite;
    // Smaller than a won prize, 0.7 against 1.0, which sets it apart from what was paid.
    Sprite* prize = prizeOver(i, static_cast<int>(v), 0.7f, target->getLocalZOrder() + 1 + i);
    if (!prize) return;
    items[i].prizeSprite = prize;
    prize->runAction(FadeIn::create(0.35f));
    target->runAction(FadeOut::create(0.35f));
    if (brokenSprites[i]) brokenSprites[i]->runAction(FadeOut::create(0.35f));
}

// ---- the target as the frame's pick ----------------------------------------------------------------------------

Node* BonusSmashGeneral::pickNode(int pick) const { return pick >= 0 && pick < itemCount ? items[pick].boxSprite : nullptr; }

// Like the other pick accessors, ignores an index outside the field, so the frame can pass any
// pick number.
void BonusSmashGeneral::setPickPrize(int pick, Sprite* prize) {
    if (pick >= 0 && pick < itemCount) items[pick].prizeSprite = prize;
}

Sprite* BonusSmashGeneral::pickPrize(int pick) const {
    return pick >= 0 && pick < itemCount ? items[pick].prizeSprite : nullptr;
}

void BonusSmashGeneral::cleanup() {
    // Removes the frames of the item sheet that init loaded, then leaves the rest of the clean-up
    // to the frame.
    LocationRemoveSpriteFramesWithFile(bonusGameAssetPath("items.plist"));
    BonusSceneFrame::cleanup();
}
