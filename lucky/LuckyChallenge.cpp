/*
 * Plays a guessing game in which the player taps a left or right object and a random draw decides
 * whether the pick wins. openLucky chooses the scene for the current machine, initScene places it
 * under its owner and waits for the shared texture, and continueLoadAndAnimate then builds the
 * panel that beginAnimations slides in. From there timed actions carry control: a tap is drawn at
 * once, revealed after a delay, and leads to a medal flight and another round, or to a failure
 * figure and the end. The mode decides how sum grows and who receives it, while round, sum and
 * loseProbability carry the state between steps. _picking, _ending and _ended keep overlapping
 * taps and repeated endings out.
 */
#include "lucky/LuckyChallenge.h"

#include <cmath>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/ActionEase.h"
#include "engine/Animation.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "lucky/BetOfFaithLayer.h"
#include "lucky/LuckyDoorScenes.h"
#include "lucky/LuckyItemPairScenes.h"
#include "lucky/LuckyQuestionMarkScenes.h"
#include "lucky/LuckySingleThemeScenes.h"
#include "slot/GameControllerView.h"
#include "slot/features/ResultsShow.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "store/AdsManager.h"

using namespace engine;

// The running count is static, so scenes share one counter, and starting a new count overwrites
// the figures of a previous one.
double LuckyChallenge::countCurrent = 0;
double LuckyChallenge::countStep = 0;
double LuckyChallenge::countTarget = 0;
// Being static, this outlives a scene, so a new scene's first voice also differs from the last one
// played. The starting -1 matches no drawn number, so the first draw is accepted at once.
int LuckyChallenge::lastRoundVoice = -1;

namespace {

constexpr const char* kSharedSheet = "LuckyChallenge.plist";
constexpr const char* kSharedTexture = "LuckyChallenge.png";
constexpr int kMoneyParticleTag = 2816;
// Lower than the background's -10, so the menus of the scene lie above it and get a tap before the
// cover does.
constexpr int kCoverZ = -100;
// Scheduled callbacks are cancelled by these names, so schedule and unschedule must use the same
// one.
const char* const kCountWinKey = "luckyCountWin";
const char* const kCtaPulseKey = "luckyCtaPulse";
const Color4B kMeterCaptionColour(124, 254, 252, 255);

// The pattern must hold exactly one integer placeholder. A result longer than 63 characters is cut
// short, not overrun.
std::string format(const char* pattern, int value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A point at fractions of a node's content size.
Vec2 at(const Node* node, float fx, float fy) {
    // The content size leaves the node's own scale out. That suits children, whose positions are
    // in the parent's unscaled space, so a scaled panel keeps its parts in place.
    const Size s = node->getContentSize();
    return Vec2(fx * s.width, fy * s.height);
}

// A zero or negative divisor gives 1, so an image without a size leaves the scale neutral instead
// of dividing by zero.
float ratio(float a, float b) { return b > 0 ? a / b : 1.0f; }

Label* meterLabel(const std::string& text) {
    return Label::createWithTTF(text, "fonts/arial-black.ttf", 20, Size::ZERO, TextHAlignment::CENTER);
}


}  // namespace

// ---- the rules --------------------------------------------------------------------------------------

LuckySceneScales luckySceneScales(const Size& window, float heightDivisor) {
    LuckySceneScales s{};
    s.widthScale = window.width / 1136.0f;
    s.heightScale = heightDivisor > 0 ? window.height / heightDivisor : 1.0f;
    // The smaller factor fits content inside the window, the larger one fills it with some
    // overflow. A 1136 by 640 window with divisor 768 gives 1.0 for width and about 0.83 for
    // height, so scale is 0.83 and coverScale is 1.0.
    s.scale = std::min(s.widthScale, s.heightScale);
    s.coverScale = std::max(s.widthScale, s.heightScale);
    return s;
}

// From round 5 on a pick loses whatever the draw. Before that, a draw below the lose probability
// loses: at 0.4, a draw of 0.39 loses and one of 0.4 wins. A probability of 0 makes a non-negative
// draw win.
bool luckyPickWins(double u, double loseProbability, int round) {
    if (round > 4) return false;
    return !(u < loseProbability);
}

// Records the side that held the win, not the side that was tapped: 0 for left, 1 for right. Left
// tapped and won gives 0, left tapped and lost gives 1, right won gives 1 and right lost gives 0.
int luckyHistoryValue(bool pickedLeft, bool won) { return pickedLeft != won ? 1 : 0; }

// One round's part of the full prize. Multiplier 20, stake 100 and 4 rounds give 500, so four wins
// add up to 2000. The guard returns 0 instead of dividing by zero.
double luckyMeterWinShare(int multiplier, double stake, int rounds) {
    if (rounds <= 0) return 0.0;
    return static_cast<double>(multiplier) * stake / rounds;
}

// The meter result is one more than its number of rounds: 4 rounds give 5. Code that compares
// round with it must therefore use a strict less-than.
int luckyTotalRoundCount(int mode, int moneyMeterRounds) {
    if (mode == kLuckyBetOfFaith) return 17;
    return moneyMeterRounds + 1;
}

// Redraws until the number differs from the last one, so the same voice is not heard twice
// running. For a draw between 0 and 1, adding 0.5 before the cut rounds to the nearest of 0 to 6,
// so the two end values come up about half as often as the others.
int drawLuckyRoundVoice(int last) {
    int k = 0;
    do {
        k = static_cast<int>(6.0 * Random::effectUniform() + 0.5);
    } while (k == last);
    return k;
}

// The multiplier is widened first, so the whole product is worked out in 64 bits. Dividing last
// loses a fraction just once: multiplier 10, bet 25 and i = 1 give 250 / 4 = 62.
int64_t luckyMeterAmount(int multiplier, int bet, int i) {
    return static_cast<int64_t>(multiplier) * bet * i / 4;
}

// Shortens an amount for a narrow label: 750 stays 750, 1500 becomes 1.5k and 2500000 becomes
// 2.5m. The unit is chosen from the amount before it is rounded, and the lower bound of a unit
// belongs to it, so 1000 reads 1.0k.
std::string luckyMeterAmountText(double x) {
    char text[64];
    if (x < 1000.0)
        std::snprintf(text, sizeof text, "%0.0f", x);
    else if (x < 1000000.0)
        std::snprintf(text, sizeof text, "%0.01f%s", x / 1000.0, "k");
    else if (x < 1000000000.0)
        std::snprintf(text, sizeof text, "%0.01f%s", x / 1000000.0, "m");
    else
        std::snprintf(text, sizeof text, "%0.01f%s", x / 1000000000.0, "b");
    return text;
}

// Bends the path by moving its two control points in opposite diagonal directions from the quarter
// and three-quarter points. The shift is 0.2 to 0.55 of the distance for u1 from 0 to 1, and u2
// above 0.5 mirrors it. With a distance of 100 and u1 = 0.5 it is 20 + 17.5 = 37.5, so the first
// point moves by (37.5, -37.5) and the second by (-37.5, 37.5).
BezierConfig luckyBezierPath(const Vec2& p0, const Vec2& p3, double u1, double u2) {
    const Vec2 d = p3 - p0;
    const float length = d.length();
    float s = static_cast<float>(0.2 * length + 0.35 * length * u1);
    if (u2 > 0.5) s = -s;
    BezierConfig config;
    config.controlPoint_1 = p0 + d * 0.25f + Vec2(s, -s);
    config.controlPoint_2 = p0 + d * 0.75f + Vec2(-s, s);
    // The end is an absolute position, so this path belongs in a BezierTo. A BezierBy would add it
    // to the start.
    config.endPosition = p3;
    return config;
}

// ---- opening -----------------------------------------------------------------------------------------

LuckyChallenge* LuckyChallenge::openLucky(double sum, lrHistoryType* history, Node* owner, int mode) {
    // An index outside the table counts as no machine and so goes through the same mapping as a
    // real one, without reading past the table.
    const int kind = locationIndex >= 0 && locationIndex < kLocationCount ? locationTable[locationIndex].id : kMachineNone;
    switch (luckySceneKind(kind)) {
        case kMachineOlympus: return LuckyGreeceScene::initWithSumm(sum, history, owner, mode);
        case kMachineGoldRush: return LuckyHorseScene::initWithSumm(sum, history, owner, mode);
        case kMachineTemple: return LuckyMysticTempleScene::initWithSumm(sum, history, owner, mode);
        case kMachinePharaohs: return LuckyEgyptScene::initWithSumm(sum, history, owner, mode);
        case kMachineEmeraldCity: return LuckyDuvudivScene::initWithSumm(sum, history, owner, mode);
        case kMachineLasVegas: return LuckyVelvaroScene::initWithSumm(sum, history, owner, mode);
        case kMachineNeverland: return LuckyPeterScene::initWithSumm(sum, history, owner, mode);
        case kMachineArabianNight: return LuckyAladdinScene::initWithSumm(sum, history, owner, mode);
        case kMachineGepetto: return LuckyPinnochioScene::initWithSumm(sum, history, owner, mode);
        case kMachineRapunzel: return LuckyRapunzelScene::initWithSumm(sum, history, owner, mode);
        case kMachineBeauty: return LuckyBeautyScene::initWithSumm(sum, history, owner, mode);
        case kMachineAlice: return LuckyAliceScene::initWithSumm(sum, history, owner, mode);
        case kMachineRainforest: return LuckyHunterScene::initWithSumm(sum, history, owner, mode);
        case kMachinePirates: return LuckyHiddenCaveScene::initWithSumm(sum, history, owner, mode);
        case kMachinePearlReef: return LuckyOceanReefScene::initWithSumm(sum, history, owner, mode);
        case kMachineTreasureMountain: return LuckyAncientVolcanoScene::initWithSumm(sum, history, owner, mode);
        case kMachineWishingHalls: return LuckyEnchantedLakeScene::initWithSumm(sum, history, owner, mode);
        case kMachineRubies: return LuckyJungleVillageScene::initWithSumm(sum, history, owner, mode);
        default:
            // Kind 9, and every kind without a scene of its own.
            return LuckyBlueLagoonScene::initWithSumm(sum, history, owner, mode);
    }
}

LuckyChallenge::~LuckyChallenge() {
    // A count that was cut off before its last tick still holds the particle reference that
    // countWin would have released.
    if (moneyParticle) moneyParticle->release();
}

bool LuckyChallenge::init(double s, lrHistoryType* h, Node* owner, const char* prefix, int m) {
    // The plain setup has no sheet of its own, measures height against 768 and stretches the
    // background to the window. A null prefix becomes an empty one, as it is later joined to file
    // names.
    const LuckySceneSetup setup{nullptr, nullptr, prefix ? prefix : "", 768.0f, false};
    // The qualified name runs this class's version of the step, even when a derived class
    // overrides it.
    return initScene(setup, s, h, owner, m, [this] { LuckyChallenge::continueLoadAndAnimate(); });
}

bool LuckyChallenge::initScene(const LuckySceneSetup& setup, double s, lrHistoryType* h, Node* owner, int m,
                               std::function<void()> loaded, const std::function<void()>& beforeShared) {
    // Without an owner the layer would never run, and so never end.
    if (!owner || !Layer::init()) return false;
    _setup = setup;
    // The scene's own sheet goes in before beforeShared and loaded run, so both can create sprites
    // from it.
    if (setup.sheetPlist && setup.sheetImage) addLuckSheet(setup.sheetPlist, setup.sheetImage);
    const LuckySceneScales scales = luckySceneScales(winSize, setup.heightDivisor);
    sceneScaleW = scales.widthScale;
    sceneScaleH = scales.heightScale;
    sceneScale = scales.scale;
    sceneCoverScale = scales.coverScale;
    assetPrefix = setup.prefix;
    pickedLeft = false;
    pickResult = 0;
    revealDelay = 0.3;
    mode = m;
    // stake keeps the amount passed in, while sum is the running win. The money meter therefore
    // restarts sum at zero but can still work out its shares from stake.
    sum = stake = s;
    if (mode == kLuckyMoneyMeter) sum = 0;
    history = h;
    moneyParticle = nullptr;
    setCascadeOpacityEnabled(true);
    // A tap that misses the objects stops here instead of reaching the screen underneath (its spin
    // or home button): an item without an action over the window, below everything of the scene.
    MenuItem* cover = MenuItem::create();
    cover->setContentSize(winSize);
    cover->setPosition(winSize.width / 2, winSize.height / 2);
    Menu* coverMenu = Menu::create(cover, nullptr);
    coverMenu->setPosition(Vec2::ZERO);
    addChild(coverMenu, kCoverZ);

    background = LocationLoadSprite(luckAssetPath(std::string(assetPrefix) + "_back.jpg"));
    if (background) {
        addChild(background, -10);
        background->setPosition(winSize.width / 2, winSize.height / 2);
        // Covering uses one factor for both axes, so the picture keeps its proportions and may run
        // over the edges. Otherwise the axes are stretched separately to match the window exactly.
        if (setup.coverBackground)
            background->setScale(sceneCoverScale);
        else
            background->setScale(sceneScaleW, sceneScaleH);
    }
    owner->addChild(this, kOwnerZ);
    // The background stays hidden until continueLoadAndAnimate fades it in, so it does not stand
    // alone on the screen while the shared texture loads.
    if (background) background->setOpacity(0);
    if (beforeShared) beforeShared();

    // Set before the shared texture is asked for: its completion may run at once, and in
    // money-meter mode it leaves the lose probability at 0.
    loseProbability = 0.4;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSharedSheet);
    // The callback holds a reference, so the layer's memory is still valid if it has left the
    // screen before the texture arrives.
    RefPtr<LuckyChallenge> self(this);
    TextureCache::getInstance()->addImageAsync(kSharedTexture, [self, loaded](Texture2D*) {
        // A scene that was removed or is already ending must not be built up now, and _loaded
        // keeps a repeated completion from building it twice.
        if (self->_cleanedUp || self->_ending || self->_loaded) return;
        self->_loaded = true;
        loaded();
    });
    return true;
}

// The resolved names are stored so that cleanup can remove exactly what was added here, without
// working the paths out again.
void LuckyChallenge::addLuckSheet(const char* plist, const char* image) {
    _sheets.emplace_back(luckAssetPath(plist), luckAssetPath(image));
    LocationAddSpriteFramesWithFile(_sheets.back().first);
    LocationAddImage(_sheets.back().second);
}

void LuckyChallenge::cleanup() {
    // Set first, so a texture callback that is still pending finds the flag and leaves the scene
    // alone.
    _cleanedUp = true;
    unscheduleAllCallbacks();
    for (const auto& [plist, image] : _sheets) {
        TextureCache::getInstance()->removeTextureForKey(image);
        LocationRemoveSpriteFramesWithFile(plist);
    }
    // With the list empty, a second cleanup does not remove the sheets again.
    _sheets.clear();
    Layer::cleanup();
}

// ---- the common interface ------------------------------------------------------------------------------

void LuckyChallenge::continueLoadAndAnimate() {
    // Builds the panel in every mode and merely hides the parts a mode does not use. The later
    // steps depend on that: the prompt takes its height from the panel, and the markers hang on
    // the history label.
    const float w = winSize.width;
    const float h = winSize.height;
    const bool meter = mode == kLuckyMoneyMeter;
    const bool ticket = mode == kLuckyBetOfFaith;
    const bool panelShown = !meter;

    topPanel = Sprite::createWithSpriteFrameName("lucky_top");
    topPanel->setCascadeOpacityEnabled(true);
    // The panel becomes 80 percent of the window's width. Its parts are children and scale with
    // it.
    topPanel->setScale(ratio(w, topPanel->getContentSize().width) * 0.8f);
    addChild(topPanel, 0);
    // Half a panel height above the window's top edge puts it just out of sight, from where
    // beginAnimations slides it down.
    topPanel->setPosition(w / 2, h + topPanel->getBoundingBox().size.height / 2);
    topPanel->setVisible(panelShown);
    const Size panel = topPanel->getContentSize();

    Sprite* backImage = Sprite::createWithSpriteFrameName("lucky_top_back_btn");
    backButton = MenuItemSprite::create(backImage, nullptr);
    backButton->setScale(0.9f);
    const Size button = backButton->getContentSize();
    backButton->setPosition(button.width / 2, panel.height - button.height / 2);
    const bool backShown = !meter && !ticket;
    backButton->setVisible(backShown);
    backButton->setEnabled(backShown);
    Menu* backMenu = Menu::create(backButton, nullptr);
    backMenu->setPosition(Vec2::ZERO);
    topPanel->addChild(backMenu, 2);

    logo = Sprite::createWithSpriteFrameName("lucky_logo");
    logo->setCascadeOpacityEnabled(true);
    logo->setPosition(at(topPanel, 0.422f, 0.675f));
    logo->setVisible(panelShown);
    topPanel->addChild(logo, 1);

    roundLabel = Label::createWithBMFont("fonts/levelup_level.fnt", "1");
    roundLabel->setScale(0.75f);
    roundLabel->setPosition(at(logo, ticket ? 0.6f : 0.65f, 0.39f));
    logo->addChild(roundLabel, 1);

    Label* header = Label::createWithBMFont("fonts/Multiwindow_header_font.fnt", ticket ? "B E T" : "R O U N D");
    header->setScale(0.6f);
    header->setPosition(at(logo, ticket ? 0.46f : 0.47f, 0.29f));
    logo->addChild(header, 0);

    winLabel = Label::createWithBMFont("fonts/scoreBig1.fnt", numberWithCommas(sum), TextHAlignment::CENTER);
    winLabel->setScale(0.6f);
    winLabel->setPosition(at(topPanel, 0.82f, 0.65f));
    winLabel->setVisible(panelShown);
    topPanel->addChild(winLabel, 2);

    historyLabel = Sprite::createWithSpriteFrameName("lucky_lastwon_label");
    historyLabel->setCascadeOpacityEnabled(true);
    historyLabel->setOpacity(0);
    historyLabel->setPosition(at(topPanel, 0.174f, 0.19f));
    historyLabel->setVisible(!meter && !ticket);
    topPanel->addChild(historyLabel, 1);

    // Order matters here: the markers need the history label, and the prompt's place is measured
    // from the scaled panel. Built earlier, there would be no markers and the prompt would sit at
    // the window's top edge.
    constructLRHistory();
    makeCTA();
    if (background) background->runAction(FadeIn::create(0.3f));

    if (meter) {
        buildMoneyMeterPanel();
        sum = 0;
        // Replaces the 0.4 from initScene, so the meter's picks win up to the round limit in
        // luckyPickWins.
        loseProbability = 0;
        // Serves a call to addProgressBarValues that came before the bar existed.
        if (_progressValuesWanted) addProgressBarValues();
    }
}

void LuckyChallenge::buildMoneyMeterPanel() {
    const float w = winSize.width;
    const float h = winSize.height;
    // The picture is loaded just for its size. The panel's parts share one scale, 0.9 of what
    // would fit that picture in the window, so they keep their proportions to one another.
    const Size reference = Sprite::create("bof/bof_back_normal.png")->getContentSize();
    const float m = 0.9f * std::min(ratio(w, reference.width), ratio(h, reference.height));

    Sprite* title = Sprite::create("money_meter/money_meter_title.png");
    title->setScale(m);
    title->setPosition(w / 2, h - title->getContentSize().height * 0.6f);
    addChild(title, 30);

    const Vec2 barPlace(0.15f * w, 0.1f * h);
    Sprite* barFrame = Sprite::create("bof/bof_scale_back.png");
    barFrame->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    // Rotation is clockwise, so 270 degrees turns a bar that runs left to right into one that runs
    // upwards. With the anchor at the left middle, barPlace becomes the foot of the upright bar.
    barFrame->setRotation(270);
    barFrame->setScale(m);
    barFrame->setPosition(barPlace);
    addChild(barFrame, 30);

    Sprite* barImage = Sprite::create("bof/bof_scale_back_bar.png");
    barImage->setColor(Color3B(75, 0, 130));
    meterBar = ProgressTimer::create(barImage);
    meterBar->setType(ProgressTimer::Type::BAR);
    // The fill starts at the image's left edge and grows along its width alone. After the rotation
    // this is a level rising from the bottom. The anchor, rotation, scale and place must match the
    // frame's, or the fill slips out of it.
    meterBar->setMidpoint(Vec2(0, 0));
    meterBar->setBarChangeRate(Vec2(1, 0));
    meterBar->setColor(Color3B(75, 0, 130));
    meterBar->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    meterBar->setRotation(270);
    meterBar->setScale(m);
    meterBar->setPosition(barPlace);
    addChild(meterBar, 30);

    meterBarBack = Sprite::create("money_meter/money_meter_progress_bar_back.png");
    meterBarBack->setAnchorPoint(Vec2(0.65f, 0.07f));
    meterBarBack->setScale(m);
    meterBarBack->setPosition(barPlace);
    // One layer below the frame and the fill, so the backing does not hide them.
    addChild(meterBarBack, 29);

    meterWinBox = Sprite::create("money_meter/money_meter_win_back.png");
    meterWinBox->setScale(m);
    meterWinBox->setPosition(w - meterWinBox->getContentSize().width * 0.6f, 0.7f * h);
    addChild(meterWinBox, 30);
    Label* winCaption = meterLabel("TOTAL WIN");
    winCaption->setTextColor(kMeterCaptionColour);
    winCaption->setPosition(at(meterWinBox, 0.5f, 0.7f));
    meterWinBox->addChild(winCaption);
    meterWinLabel = meterLabel("0");
    meterWinLabel->setPosition(at(meterWinBox, 0.5f, 0.38f));
    meterWinBox->addChild(meterWinLabel);

    Sprite* betBox = Sprite::create("money_meter/money_meter_bet_back.png");
    betBox->setScale(m);
    betBox->setPosition(meterWinBox->getPositionX(), 0.3f * h);
    addChild(betBox, 30);
    Label* betCaption = meterLabel("BET");
    betCaption->setTextColor(kMeterCaptionColour);
    betCaption->setPosition(at(betBox, 0.5f, 0.7f));
    betBox->addChild(betCaption);
    Label* bet = meterLabel(numberWithCommas(_cData ? _cData->selectedBet : 0));
    bet->setPosition(at(betBox, 0.5f, 0.38f));
    betBox->addChild(bet);
}

// Labels the backing with quarters of the full prize. Multiplier 10 and bet 200 give 500, 1.0k,
// 1.5k and 2.0k at 20, 40, 60 and 80 percent of its height. It may be called before or after the
// panel is built, and further calls add nothing.
void LuckyChallenge::addProgressBarValues() {
    if (!meterBarBack) {
        // The panel is built when the shared texture has loaded; the labels follow then.
        _progressValuesWanted = true;
        return;
    }
    if (_progressValuesShown) return;
    _progressValuesShown = true;
    const int bet = _cData ? _cData->selectedBet : 0;
    for (int i = 1; i <= 4; ++i) {
        const double amount = static_cast<double>(luckyMeterAmount(prizeMultiplier, bet, i));
        Label* label = Label::createWithBMFont("fonts/Gold.fnt", luckyMeterAmountText(amount));
        label->setScale(0.4f);
        label->setPosition(at(meterBarBack, 0.32f, 0.2f * i));
        meterBarBack->addChild(label);
    }
}

// ---- the prompt ------------------------------------------------------------------------------------------

void LuckyChallenge::makeCTA() {
    ctaSprite = Sprite::createWithSpriteFrameName(std::string(assetPrefix) + "_cta");
    ctaSprite->setScale(sceneScale);
    ctaSprite->setOpacity(0);
    const float panelHeight = topPanel ? topPanel->getBoundingBox().size.height : 0.0f;
    // The panel covers one panel height from the top edge once it is down, so 1.8 heights puts the
    // prompt's centre 0.8 of a height below it. The bounding box is used because it includes the
    // panel's scale.
    ctaSprite->setPosition(winSize.width / 2, winSize.height - panelHeight * 1.8f);
    addChild(ctaSprite, 1);
}

void LuckyChallenge::reShowCTA(float delay) {
    if (!ctaSprite) return;
    ctaSprite->runAction(Sequence::create(
        DelayTime::create(delay),
        Spawn::create(Sequence::create(ScaleTo::create(0.4f, 1.2f * fScaleN), ScaleTo::create(0.4f, fScaleN), nullptr),
                      FadeIn::create(0.2f), nullptr),
        nullptr));
}

// Pulses between normal and 1.2 times size, 0.8 seconds a beat, until the prompt's actions are
// stopped. The parameter is there to fit the scheduler's callback and has no effect.
void LuckyChallenge::beginCTAAnimation(float) {
    if (!ctaSprite) return;
    ctaSprite->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.2f * sceneScale),
                                                                ScaleTo::create(0.4f, sceneScale), nullptr)));
}

void LuckyChallenge::chooseDisapear() {
    // A tap can come before the first pulse is due. If that timer stayed, it would start enlarging
    // a prompt that has just been dismissed.
    unschedule(kCtaPulseKey);
    if (!ctaSprite) return;
    // The endless pulse has to stop first, because it would set the scale against the shrinking
    // below.
    ctaSprite->stopAllActions();
    ctaSprite->runAction(Spawn::create(FadeOut::create(0.3f), ScaleTo::create(0.3f, 0.1f * sceneScale), nullptr));
}

void LuckyChallenge::animateCTAAndNextRoud(float delay) {
    if (!ctaSprite) return;
    // chooseDisapear left the prompt transparent and at a tenth of its size, so it is put back to
    // the starting state before it reappears.
    ctaSprite->stopAllActions();
    ctaSprite->setOpacity(0);
    ctaSprite->setScale(sceneScale);
    ctaSprite->runAction(Sequence::create(
        DelayTime::create(delay),
        Spawn::create(Sequence::create(ScaleTo::create(0.4f, 1.2f * sceneScale), ScaleTo::create(0.4f, sceneScale), nullptr),
                      FadeIn::create(0.2f), nullptr),
        CallFunc::create([this] {
            // The endless pulse is started from a callback because a RepeatForever cannot be a
            // step of a Sequence. The round's sounds hang on the same callback, so a tap that
            // stops the prompt's actions before this point also drops them.
            beginCTAAnimation(0);
            playNextRound();
        }),
        nullptr));
}

// ---- the intro -------------------------------------------------------------------------------------------

void LuckyChallenge::beginAnimations() {
    // Needs the panel from continueLoadAndAnimate and does nothing before it exists. The three
    // callbacks follow the slide in order: history, objects, then prompt and first round.
    if (!topPanel) return;
    const Vec2 shown(winSize.width / 2, winSize.height - topPanel->getBoundingBox().size.height / 2);
    topPanel->runAction(Sequence::create(EaseExponentialInOut::create(MoveTo::create(0.3f, shown)),
                                         CallFuncN::create([this](Node* n) { beginAnimationAction1(n); }),
                                         CallFuncN::create([this](Node* n) { beginAnimationAction2(n); }),
                                         CallFuncN::create([this](Node* n) { beginAnimationAction3(n); }), nullptr));
}

void LuckyChallenge::beginAnimationAction1(Node*) {
    if (historyMarkers.empty() || !historyLabel) return;
    historyLabel->runAction(FadeIn::create(0.1f));
    // Markers light up one after another, 0.1 seconds apart. With 6 of them the last starts at 0.5
    // and is done at 0.6 seconds, the moment beginAnimationAction2 brings in the objects.
    for (size_t i = 0; i < historyMarkers.size(); ++i)
        historyMarkers.at(i)->runAction(
            Sequence::create(DelayTime::create(0.1f * static_cast<float>(i)), FadeIn::create(0.1f), nullptr));
}

void LuckyChallenge::beginAnimationAction2(Node*) {
    const float n = static_cast<float>(historyMarkers.size());
    if (leftObject) animateObject(leftObject, 0.1f * n, 0.2f, 255);
    if (rightObject) animateObject(rightObject, 0.1f * n, 0.2f, 255);
}

void LuckyChallenge::beginAnimationAction3(Node*) {
    const float n = static_cast<float>(historyMarkers.size());
    // The prompt starts at 0.1n + 0.2 seconds and takes 0.8 to settle, so it is done at 0.1n +
    // 1.0, exactly when the pulse below begins. For n = 3 that is 0.5 and 1.3 seconds. An earlier
    // pulse would overlap the entrance's own scaling.
    reShowCTA(0.1f * n + 0.2f);
    scheduleOnce(
        [this](float) {
            // This is the first moment the objects accept a tap, since makePickItem creates them
            // disabled.
            setObjectsEnabled(true);
            playNextRound();
        },
        0.05f * n, "luckyFirstRound");
    scheduleOnce([this](float dt) { beginCTAAnimation(dt); }, 0.1f * n + 1.0f, kCtaPulseKey);
}

void LuckyChallenge::playNextRound() {
    playEffect("sound/lucky_roundstart.mp3");
    lastRoundVoice = drawLuckyRoundVoice(lastRoundVoice);
    // The draw counts from 0 and the sound files from 1.
    playEffect(format("sound/islandooh%d.mp3", lastRoundVoice + 1));
}

void LuckyChallenge::setObjectsEnabled(bool enabled) {
    if (leftObject) leftObject->setEnabled(enabled);
    if (rightObject) rightObject->setEnabled(enabled);
    // The back button stays off where it is not shown (the ticket game and the money meter).
    if (backButton) backButton->setEnabled(enabled && mode != kLuckyBetOfFaith && mode != kLuckyMoneyMeter);
}

MenuItem* LuckyChallenge::makePickObject(const char* frame, bool left, float scaleX, float scaleY) {
    // Two sprites are made from one frame because the item takes both as children, and a node can
    // have one parent at a time.
    Sprite* normal = Sprite::createWithSpriteFrameName(frame);
    Sprite* selected = Sprite::createWithSpriteFrameName(frame);
    normal->setScale(scaleX, scaleY);
    selected->setScale(scaleX, scaleY);
    return makePickItem(normal, selected, left);
}

MenuItem* LuckyChallenge::makePickItem(Sprite* normal, Sprite* selected, bool left) {
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, [this, left](Ref* sender) {
        if (left)
            leftObjectAction(sender);
        else
            rightObjectAction(sender);
    });
    // A menu tests taps against the item's content size. The sprite is scaled inside the item, so
    // without this the touch area would keep the unscaled size.
    item->setContentSize(normal->getBoundingBox().size);
    // animateObject fades the item itself, and this passes the opacity on to its sprites.
    item->setCascadeOpacityEnabled(true);
    // Off until beginAnimationAction3, so the object cannot be picked during the intro.
    item->setEnabled(false);
    return item;
}

// ---- the pick --------------------------------------------------------------------------------------------

void LuckyChallenge::leftObjectAction(Ref* sender) { animateTouch(dynamic_cast<MenuItem*>(sender)); }
void LuckyChallenge::rightObjectAction(Ref* sender) { animateTouch(dynamic_cast<MenuItem*>(sender)); }

void LuckyChallenge::animateTouch1(MenuItem*) {}

void LuckyChallenge::animateTouch(MenuItem* object) {
    // One pick at a time: a second tap before the next round is ignored.
    if (!object || _picking || _ending) return;
    // A sender that is neither of the two objects must not start a round, because a win or loss is
    // judged by side.
    if (object != leftObject && object != rightObject) return;
    _picking = true;
    animateTouch1(object);
    pickedObject = object;
    setObjectsEnabled(false);
    // The draw comes from the generator seeded at start-up: re-seeding it from the clock here
    // would make two picks within one second draw alike.
    pickRect = Rect(object->getPosition(), object->getContentSize());
    chooseDisapear();
    pickedLeft = object == leftObject;
    // The result is fixed at the tap, and the steps that follow just show it. round still has the
    // number of the round being played.
    pickWon = luckyPickWins(Random::uniform(), loseProbability, round);
    // 0 stands for no pick yet, 2 for a win and 3 for a loss.
    pickResult = pickWon ? 2 : 3;
    Action* reveal = Sequence::create(DelayTime::create(static_cast<float>(revealDelay)),
                                      CallFuncN::create([this](Node* n) { animateTouchAction(n); }), nullptr);
    // The wait runs on the layer and not on the object, so actions stopped or started on the
    // object cannot cut the reveal short.
    runAction(reveal);
}

void LuckyChallenge::animateTouchAction(Node*) {
    // Fades the tapped object out and waits for just as long, so the medal or the frog appears in
    // an empty place. Without an object there is no wait.
    const float t = pickedObject ? animateObject(pickedObject, 0, 0.2f, 0) : 0.0f;
    Action* next = Sequence::create(DelayTime::create(t), CallFuncN::create([this](Node* n) { animateTouchAction1(n); }),
                                    nullptr);
    runAction(next);
}

void LuckyChallenge::animateTouchAction1(Node*) {
    const int value = luckyHistoryValue(pickedLeft, pickWon);
    if (pickWon) {
        addHistory(value);
        animateCoinAt(pickRect, 1);
    } else {
        playEffect("sound/lucky_negative_tap.mp3");
        addHistory(value);
        animateFrog(pickRect);
    }
    // The index passed on counts from 0. round is still that of this pick, since it goes up later,
    // when the medal has landed.
    if (mode == kLuckyBetOfFaith) BetOfFaithLayer::onProgressUpdate(this, round - 1, pickWon);
}

// Returns the time until the fade is over, counted from now, so callers can line up their next
// step: delay 0 and duration 0.2 give 0.2. A null object returns the same time and the schedule
// holds.
float LuckyChallenge::animateObject(MenuItem* object, float delay, float duration, uint8_t opacity) {
    if (!object) return delay + duration;
    object->runAction(Sequence::create(DelayTime::create(delay), FadeTo::create(duration, opacity), nullptr));
    // The hook runs as the fade is started, with the same arguments.
    animateObject1(object, delay, duration, opacity);
    return delay + duration;
}

void LuckyChallenge::animateObject1(MenuItem*, float, float, uint8_t) {}

// ---- the win ---------------------------------------------------------------------------------------------

Sprite* LuckyChallenge::getCoinSprite() {
    // The ticket game has a finished picture for each medal, numbered one above the round: round 1
    // uses lucky_medal_x2. The other modes write the round on a shared medal.
    if (mode == kLuckyBetOfFaith) return Sprite::createWithSpriteFrameName(format("lucky_medal_x%d", round + 1));
    Sprite* medal = Sprite::createWithSpriteFrameName("lucky_medal");
    Label* number = Label::createWithBMFont("fonts/PinkDark.fnt", format("%d", round), TextHAlignment::CENTER);
    number->setPosition(at(medal, 0.5f, 0.5f));
    medal->addChild(number);
    return medal;
}

BezierConfig LuckyChallenge::getBezierPath(const Vec2& from, const Vec2& to) {
    // The draws are stored first because the order in which function arguments are evaluated is
    // not fixed. This way the first draw sets the width of the bend and the second its direction.
    const double u1 = Random::effectUniform();
    const double u2 = Random::effectUniform();
    return luckyBezierPath(from, to, u1, u2);
}

// Gives a point in the layer's own space, where both the win box and the panel live. The panel's
// offset of 0.315 of its width from the centre comes close to the win label, which sits at 0.82,
// or 0.32 from the middle.
Vec2 LuckyChallenge::medalDestination() const {
    if (mode == kLuckyMoneyMeter && meterWinBox) return meterWinBox->getPosition();
    if (topPanel) return topPanel->getPosition() + Vec2(0.315f * topPanel->getBoundingBox().size.width, 0);
    return Vec2(winSize.width / 2, winSize.height);
}

void LuckyChallenge::animateCoinAt(const Rect& rect, int) { presentMedal(this, 4, sceneScale, true, rect); }

// One sequence covers the medal from entrance to landing: appear, rise, half turn, fly. With the
// fade-in it takes 0.2 + 0.5 + 0.5 + 1.0 = 2.2 seconds, and its last step settles the round, so
// stopping the medal's actions would leave the game waiting.
void LuckyChallenge::presentMedal(Node* parent, int z, float startScale, bool fadeIn, const Rect& rect,
                                  float growSeconds, float trailScale) {
    Sprite* medal = getCoinSprite();
    medal->setScale(startScale);
    parent->addChild(medal, z);
    medal->setPosition(rect.origin);
    // The destination in the medal's parent's space.
    const Vec2 destination = medalDestination();
    // The medal may sit in another node, so its target is converted to that node's space. The
    // unconverted destination is kept for the trail, which is a child of the layer.
    const Vec2 target = parent == this ? destination : parent->convertToNodeSpace(convertToWorldSpace(destination));
    // The actions are built before the medal has risen, so the flight path is planned from where
    // the rise will end, 30 scaled units higher.
    const Vec2 flightStart = rect.origin + Vec2(0, 30 * sceneScale);
    FiniteTimeAction* entrance = nullptr;
    FiniteTimeAction* sparkle = nullptr;
    if (fadeIn) {
        medal->setOpacity(0);
        playEffect("sound/lucky-choose.mp3");
        entrance = FadeIn::create(0.2f);
        sparkle = CallFuncN::create([](Node* m) {
            addPackageParticle(m, "Particles/lucky_win_center1.plist", at(m, 0.5f, 0.5f), 0);
            addPackageParticle(m, "Particles/lucky_win_center2.plist", at(m, 0.5f, 0.5f), 0);
        });
    } else {
        // Here the medal grows from startScale instead of fading in, and the sound waits until it
        // has reached full size.
        entrance = ScaleTo::create(growSeconds, sceneScale);
        sparkle = CallFuncN::create([this](Node* m) { animateCoinAtAction1(m); });
    }
    medal->runAction(Sequence::create(
        entrance, sparkle, MoveBy::create(0.5f, Vec2(0, 30 * sceneScale)), ScaleTo::create(0.5f, -sceneScale, sceneScale),
        CallFuncN::create([this, destination, trailScale](Node* m) { animateCoinAtAction2(m, destination, trailScale); }),
        Spawn::create(BezierTo::create(1.0f, getBezierPath(flightStart, target)), ScaleTo::create(1.0f, -0.01f, 0.01f),
                      nullptr),
        CallFuncN::create([this](Node* m) { animateCoinAtAction3(m); }), nullptr));
}

void LuckyChallenge::animateCoinAtAction1(Node* medal) {
    playEffect("sound/lucky-choose.mp3");
    addPackageParticle(medal, "Particles/lucky_win_center1.plist", at(medal, 0.5f, 0.5f), 0);
    addPackageParticle(medal, "Particles/lucky_win_center2.plist", at(medal, 0.5f, 0.5f), 0);
}

void LuckyChallenge::animateCoinAtAction2(Node* medal, const Vec2& destination, float trailScale) {
    playEffect("sound/lucky-success.mp3");
    ParticleSystemQuad* trail = makeParticle("Particles/lucky_win_raketa_za_monetoy.plist");
    if (!trail) return;
    trail->setScale(trailScale);
    Node* parent = medal->getParent();
    // Brings the medal's place into the layer's space, where the trail is added. For a medal that
    // is already a child of the layer the position can be used as it is.
    const Vec2 from = parent && parent != this ? convertToNodeSpace(parent->convertToWorldSpace(medal->getPosition()))
                                               : medal->getPosition();
    trail->setPosition(from);
    addChild(trail, medal->getLocalZOrder() - 1);
    // The path is drawn anew, so the trail takes its own bend to the destination and arrives after
    // the same second as the medal.
    trail->runAction(Spawn::create(BezierTo::create(1.0f, getBezierPath(from, destination)),
                                   ScaleTo::create(1.0f, -0.01f, 0.01f), nullptr));
    // makeParticle handed over a reference. The layer holds its own after addChild, so this one is
    // given up.
    trail->release();
}

// Settles a won round after the medal has landed. Credit is worked out while round still names the
// round played, and only then does round go up and decide whether the game goes on.
void LuckyChallenge::animateCoinAtAction3(Node* medal) {
    if (medal) medal->removeFromParentAndCleanup(true);
    if (mode == kLuckyMoneyMeter) {
        const double next = sum + luckyMeterWinShare(prizeMultiplier, stake, moneyMeterRounds);
        countWinFrom(sum, next, 0.5f);
        // sum takes its final value now and the count merely catches up on the screen, so a payout
        // does not depend on the count being finished.
        sum = next;
        loseProbability = 0;
    } else if (mode == kLuckyBetOfFaith && round % 4 == 0) {
        const double old = std::trunc(sum);
        sum = BetOfFaithLayer::getBetCredit(round - 1);
        countWinFrom(old, sum, 0.5f);
        loseProbability = BetOfFaithLayer::getBetProbabily(round);
    }
    round += 1;
    Action* next = nullptr;
    // round already names the next round here. With a total of 5, the win of round 4 raises it to
    // 5 and the game ends.
    if (round < getTotalRoundCount()) {
        next = Sequence::create(DelayTime::create(1.8f), CallFuncN::create([this](Node* n) { animateCoinAtAction4(n); }),
                                nullptr);
    } else {
        playEffect("sound/yes.mp3");
        if (pickedObject) animateObject(pickedObject, 0, 0.2f, 255);
        next = Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { backToGameEnd(); }), nullptr);
    }
    runAction(next);
}

void LuckyChallenge::countWinFrom(double from, double to, float duration) {
    // Written so that an equal or smaller target, or one that is not a number, starts no count and
    // no particles.
    if (!(to > from)) return;
    // A new count can begin before the last one is over, and the earlier particle reference would
    // otherwise be lost.
    if (moneyParticle) moneyParticle->release();
    moneyParticle = makeParticle("Particles/MoneyWinner.plist");
    if (moneyParticle) {
        moneyParticle->setTag(kMoneyParticleTag);
        moneyParticle->setScale(0.5f);
        moneyParticle->setDuration(duration);
        if (historyLabel && topPanel && winLabel) {
            historyLabel->addChild(moneyParticle);
            // The particles hang on the history label but belong over the win label, so the point
            // goes through world space from one parent to the other.
            moneyParticle->setPosition(
                historyLabel->convertToNodeSpace(topPanel->convertToWorldSpace(winLabel->getPosition())));
        } else {
            addChild(moneyParticle);
        }
    }
    countCurrent = from;
    countTarget = to;
    const double interval = Director::getInstance()->getAnimationInterval();
    // Divides the distance by the number of frames in the duration. From 0 to 500 in 0.5 seconds
    // at 60 frames a second is 30 ticks of about 16.7. Without a frame interval the count takes a
    // single step.
    countStep = (to - from) / (interval > 0 ? duration / interval : 1.0);
    schedule([this](float dt) { countWin(dt); }, kCountWinKey);
}

void LuckyChallenge::countWin(float) {
    // Less than one step left means the target is set directly, so the shown amount neither
    // overshoots nor ends on a fraction left by repeated adding.
    if (std::fabs(countCurrent - countTarget) < std::fabs(countStep)) {
        unschedule(kCountWinKey);
        countCurrent = countTarget;
        if (moneyParticle) moneyParticle->release();
        moneyParticle = nullptr;
    } else {
        countCurrent += countStep;
        playEffect("sound/payout-money.mp3");
    }
    if (mode == kLuckyMoneyMeter) {
        if (meterWinLabel) meterWinLabel->setString(numberWithCommas(countCurrent));
        // The bar is full at multiplier times bet: 500 out of 2000 shows 25 percent. Without a bet
        // the full amount is zero, and the check below avoids dividing by it.
        const double top = static_cast<double>(prizeMultiplier) * (_cData ? _cData->selectedBet : 0);
        if (meterBar && top > 0) meterBar->setPercentage(static_cast<float>(countCurrent / top * 100.0));
    } else if (mode == kLuckyBetOfFaith) {
        if (winLabel) winLabel->setString(numberWithCommas(countCurrent));
    }
}

void LuckyChallenge::animateCoinAtAction4(Node*) {
    const float t = pickedObject ? animateObject(pickedObject, 0, 0.2f, 255) : 0.0f;
    // The prompt comes back once the object has faded in, and playNextRound follows from the end
    // of its entrance.
    animateCTAAndNextRoud(t);
    Action* open = Sequence::create(DelayTime::create(t + 0.2f), CallFunc::create([this] {
                                        // Cleared together with enabling the objects. If it stayed
                                        // set, animateTouch would ignore the taps that the menus
                                        // now let through.
                                        _picking = false;
                                        setObjectsEnabled(true);
                                    }),
                                    nullptr);
    runAction(open);
    if (logo) {
        // The logo rises by its own height, gets the new number at the top and comes down by the
        // same amount, so it returns to its place round after round.
        const float lift = logo->getContentSize().height;
        logo->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(0, lift)), CallFunc::create([this] {
                                             if (roundLabel) roundLabel->setString(format("%d", round));
                                         }),
                                         MoveBy::create(0.2f, Vec2(0, -lift)), nullptr));
    }
}

// ---- the history row -----------------------------------------------------------------------------------

Sprite* LuckyChallenge::makeHistoryMarker(int value) const {
    Sprite* marker = Sprite::createWithSpriteFrameName(value != 0 ? "lucky_lastwon_R" : "lucky_lastwon_L");
    marker->setOpacity(0);
    return marker;
}

// Older markers stand further right, 1.12 marker widths apart. With a label 100 wide and markers
// of 20, index 0 is at 125 + 112 = 237 and index 5 at 125.
float LuckyChallenge::historyMarkerX(int i, float markerWidth) const {
    const float labelWidth = historyLabel ? historyLabel->getContentSize().width : 0.0f;
    return 1.25f * labelWidth + 5 * 1.12f * markerWidth - static_cast<float>(i) * 1.12f * markerWidth;
}

void LuckyChallenge::constructLRHistory() {
    historyMarkers.clear();
    if (!history || !historyLabel) return;
    const int n = history->count();
    const float y = historyLabel->getContentSize().height / 2;
    for (int i = 0; i < n; ++i) {
        // Markers are kept in the order of the data, which addHistory relies on when it takes
        // index 0 as the oldest. They start transparent and are faded in by beginAnimationAction1.
        Sprite* marker = makeHistoryMarker(history->data[i]);
        marker->setPosition(historyMarkerX(i, marker->getContentSize().width), y);
        historyLabel->addChild(marker);
        historyMarkers.pushBack(marker);
    }
}

void LuckyChallenge::addHistory(int value) {
    if (!history) return;
    // Has to be read before append, since afterwards a row that has just become full looks the
    // same as one that was full already.
    const bool wasFull = history->count() == lrHistoryType::kCapacity;
    history->append(value);
    if (!historyLabel) return;
    const float y = historyLabel->getContentSize().height / 2;
    Sprite* marker = makeHistoryMarker(value);
    const float width = marker->getContentSize().width;
    if (!wasFull || historyMarkers.empty()) {
        // There is room left, so the new marker takes the next free place and the others stay
        // where they are.
        marker->setPosition(historyMarkerX(history->count() - 1, width), y);
        marker->runAction(FadeIn::create(0.2f));
    } else {
        Sprite* oldest = historyMarkers.at(0);
        oldest->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create(), nullptr));
        // Leaving the list does not end the fade, because the label still holds the sprite until
        // RemoveSelf takes it off.
        historyMarkers.erase(0);
        // The shift equals the spacing in historyMarkerX, so the others land exactly one place to
        // the right and free the leftmost one. The new marker waits 0.18 seconds for them to move.
        for (size_t i = 0; i < historyMarkers.size(); ++i)
            historyMarkers.at(i)->runAction(MoveBy::create(0.2f, Vec2(1.12f * width, 0)));
        marker->setPosition(historyMarkerX(lrHistoryType::kCapacity - 1, width), y);
        marker->runAction(Sequence::create(DelayTime::create(0.18f), FadeIn::create(0.2f), nullptr));
    }
    historyLabel->addChild(marker);
    historyMarkers.pushBack(marker);
}

// ---- the loss and the end ---------------------------------------------------------------------------------

void LuckyChallenge::animateFrog(const Rect& rect) {
    Sprite* frog = Sprite::create("lucky_frog.png");
    frog->setPosition(rect.origin);
    frog->setScale(sceneScale);
    frog->setOpacity(0);
    addChild(frog, 4);
    playEffect("sound/lucky-failure.mp3");
    frog->runAction(Sequence::create(FadeIn::create(0.3f),
                                     MoveBy::create(0.2f, Vec2(0, -0.3f * frog->getBoundingBox().size.height)),
                                     CallFuncN::create([this](Node* n) { animateFrogAction(n); }), nullptr));
}

void LuckyChallenge::animateFrogAction(Node*) { backToGameEnd(); }

// Plays the frames in the order of the numbers given, repeats included, with delay as the seconds
// per frame. With restore set, the sprite goes back to the frame it had before.
Animation* luckyFrameAnimation(const char* pattern, const std::vector<int>& numbers, float delay, bool restore) {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int i : numbers) frames.push_back(cache->getSpriteFrameByName(format(pattern, i)));
    Animation* animation = Animation::createWithSpriteFrames(frames, delay, 1);
    animation->setRestoreOriginalFrame(restore);
    return animation;
}

// Both ends are included and the range may run downwards: 3 and 1 give 3, 2, 1. Testing for the
// end after adding makes equal ends give one number.
std::vector<int> luckyFrameRange(int first, int last) {
    std::vector<int> numbers;
    const int step = last >= first ? 1 : -1;
    for (int i = first;; i += step) {
        numbers.push_back(i);
        if (i == last) break;
    }
    return numbers;
}

std::string luckyFrameName(const char* pattern, int number) { return format(pattern, number); }

// The result is null without a parent or an effect, so callers must check it before use. Unlike
// addPackageParticle, this one gives up no reference.
ParticleSystemQuad* LuckyChallenge::addLocationParticle(Node* parent, const std::string& file, const Vec2& place, int z,
                                                        float scale) {
    ParticleSystemQuad* ps = parent ? LocationGetParticleSystemQuad(file) : nullptr;
    if (!ps) return nullptr;
    ps->setScale(scale);
    ps->setPosition(place);
    parent->addChild(ps, z);
    return ps;
}

ParticleSystemQuad* LuckyChallenge::addPackageParticle(Node* parent, const std::string& file, const Vec2& place, int z,
                                                       float scale) {
    ParticleSystemQuad* ps = parent ? makeParticle(file) : nullptr;
    if (!ps) return nullptr;
    ps->setScale(scale);
    ps->setPosition(place);
    parent->addChild(ps, z);
    // makeParticle's own reference goes: the parent holds it now.
    ps->release();
    return ps;
}

Animation* LuckyChallenge::animationArrayForFrog(const char* framePattern) const {
    // Runs there and back through three frames in 5/12 of a second, then restores the frame shown
    // before.
    return luckyFrameAnimation(framePattern, {1, 2, 3, 2, 1}, 1.0f / 12.0f, true);
}

// A batch node draws its children from one texture, so the frame must come from the sheet image
// named here. The place is counted from the parent's origin, where the holder stands.
Sprite* LuckyChallenge::addSheetSprite(Node* parent, int z, const std::string& sheetImage, const std::string& frame,
                                       const Vec2& place) {
    // Without the batch a plain holder takes its place, which passes no opacity down either.
    Node* holder = LocationCreateSpriteBatchNode(sheetImage, 29);
    if (!holder) holder = Node::create();
    parent->addChild(holder, z);
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    sprite->setPosition(place);
    holder->addChild(sprite);
    return sprite;
}

void LuckyChallenge::addFailureFigure(Node* parent, const std::string& sheetImage, const char* framePattern,
                                      const Vec2& place) {
    Sprite* figure = addSheetSprite(parent, 4, sheetImage, format(framePattern, 1), place);
    figure->setOpacity(0);
    figure->setScale(0.01f);
    // Both moves are measured now, at the starting scale.
    const float h = figure->getBoundingBox().size.height;
    // At the starting scale of 0.01, a figure 300 high gives h = 3. It therefore rises by 3 and
    // drops by 3.3 while it grows to full size, which makes a slight bounce. The sequence ends by
    // leaving the game.
    figure->runAction(Sequence::create(
        Spawn::create(FadeIn::create(0.2f), ScaleTo::create(0.15f, 0.6f * sceneScale), nullptr),
        Spawn::create(MoveBy::create(0.15f, Vec2(0, h)), ScaleTo::create(0.15f, 0.85f * sceneScale), nullptr),
        Spawn::create(MoveBy::create(0.2f, Vec2(0, -1.1f * h)), ScaleTo::create(0.2f, sceneScale), nullptr),
        CallFuncN::create([this](Node* n) { AABFAction1(n); }), Animate::create(animationArrayForFrog(framePattern)),
        CallFuncN::create([this](Node* n) { AABFAction2(n); }), nullptr));
}

void LuckyChallenge::AABFAction1(Node*) { playEffect("sound/lucky-failure.mp3"); }
void LuckyChallenge::AABFAction2(Node* figure) { animateFrogAction(figure); }

void LuckyChallenge::backToGameEnd() {
    if (_ending) return;
    // From here on animateTouch refuses picks and a late texture callback is ignored. The flag
    // also keeps two ways of ending from starting two fades.
    _ending = true;
    runAction(Sequence::create(FadeTo::create(0.5f, 0), CallFuncN::create([this](Node* n) { backToGameEndAction(n); }),
                               nullptr));
}

void LuckyChallenge::backToGameEndAction(Node*) {
    if (_ended) return;
    _ended = true;
    // The handlers below may take the layer off the screen. The extra reference keeps it valid
    // until this method returns.
    RefPtr<LuckyChallenge> keep(this);
    scheduleOnce([this](float) { removeFromParentAndCleanup(true); }, 0.3f, "luckyRemove");
    // The displayed amount may still be running, but sum already has its full value, so nothing is
    // lost by stopping the count.
    unschedule(kCountWinKey);
    // The ticket game passes its sum on to the bet handler, while the meter books the credit here
    // and shows the result. In other modes nothing is paid at this point, and the owner is simply
    // told that the game is over.
    if (mode == kLuckyBetOfFaith) {
        BetOfFaithLayer::betGameResultHandler(sum);
    } else if (mode == kLuckyMoneyMeter) {
        AdsManager::sendJackpotPush(sum);
        addCredit(sum, kCreditAddFromLuckyChallenge, 0);
        ResultsShow::initWithFreeSpinsOrBonusGame(true, sum, GameControllerView::getInstance(), 0,
                                                  kResultsFeatureReward, false);
    }
    if (ActionDelegate* owner = _owner) {
        // Cleared before the call, so the owner is not notified twice if the call leads back here.
        _owner = nullptr;
        owner->onAction(this, kActionFinish, nullptr);
    }
}

// ---- the question-mark scenes' marks ---------------------------------------------------------------------

void LuckyChallenge::touchMark(Node* mark) {
    // The pulse must not start on the prompt once a mark has been touched.
    unschedule(kCtaPulseKey);
    if (!mark) return;
    // The mark swells to 2.5 times while it fades, and returns to normal size when it can no
    // longer be seen. It is left transparent but correctly sized for a later fade-in.
    mark->runAction(Spawn::create(FadeOut::create(0.2f),
                                  Sequence::create(ScaleTo::create(0.2f, 2.5f * sceneScale), ScaleTo::create(0.2f, sceneScale),
                                                   nullptr),
                                  nullptr));
}

void LuckyChallenge::disappearMark(Node* mark) {
    if (!mark) return;
    // The counterpart of touchMark: the mark shrinks out of sight and ends in the same state,
    // transparent and at normal scale.
    mark->runAction(Spawn::create(FadeOut::create(0.2f),
                                  Sequence::create(ScaleTo::create(0.2f, 0.1f * sceneScale), ScaleTo::create(0.2f, sceneScale),
                                                   nullptr),
                                  nullptr));
}
