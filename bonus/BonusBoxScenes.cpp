/*
 * Builds a field of closed boxes, lets the player open them one at a time and at the end shows
 * what the untouched ones held. The boxes array is the shared state: initGameField fills it with
 * hidden sprites and disabled buttons, animateBoxAppear brings them in, and a timer then enables
 * the buttons. A tap goes through boxAction to openBox and on to the frame's animatePrizeFor, and
 * setPickPrize records the prize sprite that marks a box as shown. Derived scenes change places,
 * pictures and opening by overriding the small virtual methods, while this flow stays the same.
 */
#include "bonus/BonusBoxScenes.h"

#include <stdlib.h>

#include <cstdio>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "state/GameData.h"

using namespace engine;

const float rowScaleTable[kMaxBoxes] = {0.64f, 0.64f, 0.64f, 0.8f,  0.8f,  0.8f,
                                        0.88f, 0.88f, 0.88f, 0.96f, 0.96f, 0.96f};
// Position k holds the box that appears in turn k: turn 3 brings box 5, the right end of the
// second row. Each index must occur once, because a box left out would stay at opacity 0.
const int boxIndexSeqEgypt[kMaxBoxes] = {0, 1, 2, 5, 4, 3, 6, 7, 8, 11, 10, 9};
const int boxIndexSeqGreece[kMaxBoxes] = {0, 1, 2, 5, 4, 3, 6, 7, 8, 11, 10, 9};
const int boxIndexSeq[kMaxBoxes] = {0, 1, 2, 5, 4, 3, 6, 7, 8, 11, 10, 9};

namespace {

constexpr int kBoxZ = 1;
constexpr int kBoxButtonZ = 1;
constexpr int kBoxGlowZ = 6;
constexpr int kBoxTapParticleZ = 3;
constexpr float kPanelArtWidth = 640;
constexpr float kPanelArtHeight = 120;

// Window fractions of the box places: per row the height and the three x.
struct RowPlaces {
    float y;
    float x[3];
};

Vec2 placeOf(const RowPlaces (&rows)[4], int i) {
    // Box 7 gives row 7 / 3 = 2 and column 7 % 3 = 1. There is no range check, so i must lie in 0
    // to 11.
    const RowPlaces& r = rows[i / 3];
    return Vec2(r.x[i % 3] * winSize.width, r.y * winSize.height);
}

std::string boxFrame(int i, int part) {
    char name[32];
    // Frame names count from one, so box 7 with part 2 becomes "bgame_box8_2". Part 1 is the box
    // and part 2 the lid.
    std::snprintf(name, sizeof name, "bgame_box%d_%d", i + 1, part);
    return name;
}

}  // namespace

// ---- B1 the field ------------------------------------------------------------------------------------

Vec2 BonusBoxScene::boxPosition(int i) const {
    static const RowPlaces rows[4] = {{0.699f, {0.332f, 0.508f, 0.678f}},
                                      {0.476f, {0.326f, 0.511f, 0.675f}},
                                      {0.259f, {0.324f, 0.502f, 0.673f}},
                                      {0.037f, {0.328f, 0.505f, 0.68f}}};
    return placeOf(rows, i);
}

Sprite* BonusBoxScene::makeBoxSprite(int i) { return Sprite::createWithSpriteFrameName(boxFrame(i, 1)); }

void BonusBoxScene::initGameField() {
    // All kMaxBoxes entries are reset, even when fewer are used. Only pointers are dropped;
    // sprites already in the scene are not removed.
    for (_bg2Box& box : boxes) box = _bg2Box{};
    for (int i = 0; i < boxCount(); ++i) getBox(boxes[i], i);
}

void BonusBoxScene::getBox(_bg2Box& box, int i) {
    const float s = sceneScale;
    // A pick whose picture is missing still stands (as the engine's placeholder), so the game
    // can be played to its end.
    Sprite* sprite = makeBoxSprite(i);
    if (!sprite) sprite = placeholderSprite();
    if (!sprite) return;
    sprite->setAnchorPoint(boxAnchor());
    sprite->setScale(s);
    sprite->setPosition(boxPosition(i));
    addChild(sprite, kBoxZ);
    // This must be set before makeBoxSprite is called again below: Mystic Temple gives a lid only
    // to the sprite made while boxSprite is still null.
    box.boxSprite = sprite;

    Sprite* look = makeBoxSprite(i);
    if (!look) look = placeholderSprite();
    if (look) {
        look->setOpacity(0);
        auto* item = MenuItemSprite::create(look, nullptr, [this](Ref* sender) { boxAction(sender); });
        // The button is a child of the box, so its place is in the box's unscaled coordinates and
        // it grows along with the box.
        const Size c = sprite->getContentSize();
        item->setPosition(c.width / 2, c.height / 2);
        item->setTag(kBoxButtonTagBase + i);
        item->setEnabled(false);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(Vec2::ZERO);
        sprite->addChild(menu, kBoxButtonZ, kBoxButtonTagBase + i);
        box.button = item;
    }

    // The box's opacity now reaches its children, so a lid fades with it. The button's copy has
    // opacity 0 of its own and stays invisible.
    sprite->setCascadeOpacityEnabled(true);
    box.opened = false;
    sprite->setScale(0.1f * s);
    sprite->setOpacity(0);
}

// ---- B2 appearance -----------------------------------------------------------------------------------

void BonusBoxScene::animateBoxAppear() {
    const int n = boxCount();
    const int* order = appearanceOrder();
    const float s = sceneScale;
    for (int k = 0; k < n; ++k) {
        const int i = order[k];
        // Entries outside the field are skipped, so an order table may name boxes this scene does
        // not have.
        if (i < 0 || i >= n) continue;
        Sprite* box = boxes[i].boxSprite;
        if (!box) continue;
        box->runAction(Sequence::create(DelayTime::create(0.01f + 0.25f * k),
                                        CallFuncN::create([this](Node* node) { animateBoxAppearAction1(node); }),
                                        Spawn::create(ScaleTo::create(0.25f, s), FadeIn::create(0.3f), nullptr), nullptr));
    }
    // The timer runs on the scene, so it fires even if a box is missing. With twelve boxes it
    // comes at 0.01 + 3.0 + 0.25 = 3.26 s, after the last box, which starts at 2.76 s and has
    // faded in by 3.06 s.
    runAction(Sequence::create(DelayTime::create(0.01f + n * 0.25f + 0.25f),
                               CallFuncN::create([this](Node* node) { animateBoxAppearAction2(node); }), nullptr));
}

void BonusBoxScene::animateBoxAppearAction1(Node* box) {
    playEffect("sound/bgame2_casket_appear.mp3");
    addBonusParticle(box, "bgame1_boxglow.plist", kBoxGlowZ);
}

void BonusBoxScene::animateBoxAppearAction2(Node*) {
    // In any later phase the buttons are left alone, so a late timer cannot open the field in the
    // middle of a reveal.
    if (phase == kPhaseAppearing || phase == kPhaseWaiting) enableAllBoxes();
}

void BonusBoxScene::disableAllBoxes() {
    for (int i = 0; i < boxCount(); ++i)
        if (boxes[i].button) boxes[i].button->setEnabled(false);
}

void BonusBoxScene::enableAllBoxes() {
    // Opened boxes get their buttons back too; boxAction turns their taps away by the opened flag.
    for (int i = 0; i < boxCount(); ++i)
        if (boxes[i].button) boxes[i].button->setEnabled(true);
}

// ---- B3 a tap ---------------------------------------------------------------------------------------------

void BonusBoxScene::boxAction(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (!node) return;
    // Tag 107 means box 7. The sprite needs no null check further down, because getBox makes a
    // button only after the box has its sprite.
    const int i = node->getTag() - kBoxButtonTagBase;
    if (i < 0 || i >= boxCount() || boxes[i].opened) return;
    playEffect("sound/lucky-choose.mp3");
    // The whole field is locked before anything is revealed, so a second tap cannot start another
    // pick until enableAllBoxes runs again.
    disableAllBoxes();
    fadeCTA();
    Sprite* box = boxes[i].boxSprite;
    addBonusParticle(box, "bgame1_boxstars.plist", kBoxTapParticleZ);
    addBonusParticle(box, "bgame1_boxglow.plist", kBoxTapParticleZ);
    phase = kPhaseRevealing;
    openBox(i);
    boxes[i].opened = true;
}

void BonusBoxScene::openBox(int i) { animatePrizeFor(i); }

// ---- the box as the frame's pick ----------------------------------------------------------------------------

Node* BonusBoxScene::pickNode(int pick) const {
    return pick >= 0 && pick < boxCount() ? boxes[pick].boxSprite : nullptr;
}

float BonusBoxScene::pickPrizeFactor(int pick) const {
    // The range check is against the table's size, not boxCount. Pick 4 gives 0.8; a scene that
    // does not scale by row gets 1.
    return scalesPrizeByRow() && pick >= 0 && pick < kMaxBoxes ? rowScaleTable[pick] : 1.0f;
}

Vec2 BonusBoxScene::prizePositionFor(int pick, const Node* prize) const {
    if (prizeRaised()) return BonusSceneFrame::prizePositionFor(pick, prize);
    // An unraised prize takes the box's own position, which is the box's middle only when
    // boxAnchor is the centre, as in Mystic Temple.
    const Node* node = pickNode(pick);
    return node ? node->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
}

void BonusBoxScene::setPickPrize(int pick, Sprite* prize) {
    if (pick >= 0 && pick < boxCount()) boxes[pick].prizeSprite = prize;
}

Sprite* BonusBoxScene::pickPrize(int pick) const {
    return pick >= 0 && pick < boxCount() ? boxes[pick].prizeSprite : nullptr;
}

// ---- B4 the end reveal ----------------------------------------------------------------------------------------

float BonusBoxScene::endRevealDelay(int i) const { return 0.01f + 0.75f * static_cast<float>(i / 3); }

void BonusBoxScene::revealUnopenedPicks() {
    for (int i = 0; i < boxCount(); ++i) {
        if (boxes[i].prizeSprite || !boxes[i].boxSprite) continue;
        // The index is captured because the action runs on the scene, so the node passed in does
        // not tell which box is meant. With the base delay box 7 turns at 0.01 + 0.75 * 2 = 1.51
        // s, one row after another.
        runAction(Sequence::create(DelayTime::create(endRevealDelay(i)),
                                   CallFuncN::create([this, i](Node* node) { animationEndAction1(node, i); }), nullptr));
    }
}

void BonusBoxScene::animationEndAction1(Node*, int i) {
    if (i < 0 || i >= boxCount()) return;
    _bg2Box& box = boxes[i];
    // Checked again because time has passed since the action was queued and the box may have
    // received a prize.
    if (!box.boxSprite || box.prizeSprite) return;
    // The picture is a random draw, not read from the composed picks, and pays nothing here.
    // Remainder 0 becomes 6, so two remainders lead to 6 and frame 0 is not asked for.
    long v = Random::effectRand48() % 7;
    if (v == 0) v = 6;
    Sprite* prize = Sprite::createWithSpriteFrameName(getPrizeFrameName(static_cast<int>(v)));
    if (!prize) return;
    prize->setOpacity(0);
    prize->setScale(pickPrizeFactor(i) * sceneScale);
    // The scale is set first so that a position worked out from the prize's size sees its final
    // size.
    prize->setPosition(prizePositionFor(i, prize));
    // Boxes stand at z-order 1, so the prize of box 7 gets 1 + 1 + 7 = 9 and lower rows draw over
    // higher ones.
    addChild(prize, box.boxSprite->getLocalZOrder() + 1 + i);
    box.prizeSprite = prize;
    prize->runAction(FadeIn::create(0.35f));
    box.boxSprite->runAction(FadeOut::create(0.35f));
}

// ---- Greece ------------------------------------------------------------------------------------------------------

Vec2 BonusGreeceScene::boxPosition(int i) const {
    static const RowPlaces rows[4] = {{0.695f, {0.323f, 0.49f, 0.66f}},
                                      {0.46f, {0.313f, 0.49f, 0.663f}},
                                      {0.245f, {0.306f, 0.49f, 0.666f}},
                                      {0.019f, {0.296f, 0.49f, 0.684f}}};
    return placeOf(rows, i);
}

void BonusGreeceScene::afterInterface() {
    tutorialButton = nullptr;
    tutorialCharacter = tutorialSpeech = tutorialGlow = nullptr;
    tutorialTapLabel = nullptr;
    _tutorialMenu = nullptr;
    // Without _cData, or from a count of 2 on, no tutorial is added and the pointers cleared above
    // stay null.
    if (_cData && _cData->bonusGamesCount <= 1) addTutorialLayer(1);
}

// ---- Mystic Temple ------------------------------------------------------------------------------------------------

Vec2 BonusMysticTempleScene::boxPosition(int i) const {
    static const float kx[4][3] = {{-0.35f, 0, 0.35f}, {-0.4f, 0, 0.4f}, {-0.47f, 0, 0.47f}, {-0.55f, 0, 0.55f}};
    static const float ky[4] = {0.365f, -0.3f, -1.08f, -2.3f};
    // Without its picture the panel is measured at the size of its art (640 x 120) at the scene's
    // scale, so that the boxes keep their places.
    const Size panel = interfacePanel ? interfacePanel->getBoundingBox().size
                                      : Size(kPanelArtWidth * sceneScale, kPanelArtHeight * sceneScale);
    // Offsets count from the window's middle in panel sizes: box 8 lies 0.47 panel widths to the
    // right and 1.08 panel heights below. The columns spread from row to row.
    return Vec2(winSize.width / 2 + kx[i / 3][i % 3] * panel.width, winSize.height / 2 + ky[i / 3] * panel.height);
}

Sprite* BonusMysticTempleScene::makeBoxSprite(int i) {
    Sprite* box = BonusBoxScene::makeBoxSprite(i);
    // The lid goes on the box itself, not on the button's copy (made second).
    if (box && !boxes[i].boxSprite) {
        if (Sprite* lid = Sprite::createWithSpriteFrameName(boxFrame(i, 2))) {
            const Size c = box->getContentSize();
            lid->setPosition(i == 7 ? Vec2(0.52f * c.width, 0.45f * c.height) : Vec2(0.5f * c.width, 0.5f * c.height));
            box->addChild(lid);
            boxes[i].frontSprite = lid;
        }
    }
    return box;
}

void BonusMysticTempleScene::openBox(int i) {
    Sprite* box = boxes[i].boxSprite;
    // The lid rises for 0.2 s and fades for 0.2 s, which is the 0.4 s the prize waits below. That
    // wait runs on the scene, so the prize comes even without a lid.
    if (Sprite* lid = boxes[i].frontSprite; lid && box) {
        lid->runAction(Sequence::create(
            EaseSineOut::create(MoveBy::create(0.2f, Vec2(0, 0.2f * box->getContentSize().height))), FadeOut::create(0.2f),
            nullptr));
    }
    runAction(Sequence::create(DelayTime::create(0.4f), CallFunc::create([this, i] { animatePrizeFor(i); }), nullptr));
}

// ---- Velvaro ------------------------------------------------------------------------------------------------------

void BonusVelvaroScene::computeScale() {
    const Size bg = background ? background->getContentSize() : Size();
    if (bg.width > 0 && bg.height > 0) {
        stretchX = winSize.width / bg.width;
        stretchY = winSize.height / bg.height;
        // The smaller stretch keeps sprites in proportion: a 1000 x 600 window over a 500 x 400
        // picture stretches by 2 and 1.5, and sprites scale by 1.5.
        sceneScale = std::min(stretchX, stretchY);
    } else {
        BonusBoxScene::computeScale();
    }
}

Sprite* BonusVelvaroScene::makeCallToAction() { return loadBonusSprite("bgame_cta.png"); }

const int* BonusVelvaroScene::appearanceOrder() const {
    // animateBoxAppear reads boxCount() entries, so the length must match pickTotal.
    static const int order[kWigCount] = {0, 1, 2};
    return order;
}

Vec2 BonusVelvaroScene::boxPosition(int i) const {
    static const float x[kWigCount] = {0.3f, 0.5f, 0.7f};
    return Vec2(x[i % kWigCount] * winSize.width, 0.29f * winSize.height);
}

Sprite* BonusVelvaroScene::makeBoxSprite(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "bgame_wig_%d.png", i + 1);
    return loadBonusSprite(name);
}
