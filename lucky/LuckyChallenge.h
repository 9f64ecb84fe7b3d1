#pragma once
// The pick-left-or-right lucky challenge, played over the screen that opens it. Two objects stand
// side by side; the player taps one; after a short reveal the pick either wins (a medal flies to
// the prize display and the prize grows) or loses (a failure animation, and the challenge ends).
//
// LuckyChallenge holds the rules, the round counter, the prize, the lose probability, the shared
// interface (top panel, prize labels, prompt, money-meter panel), the medal flight, the count-up
// and the hand-back of the result. The themed scenes derive from it (LuckyDoorScenes.h,
// LuckyItemPairScenes.h, LuckyQuestionMarkScenes.h, LuckySingleThemeScenes.h) and supply their
// art, their two objects and their animations by overriding the sixteen virtual slots below;
// every step of the flow, delayed or not, calls through those slots.
//
// Modes (LuckyMode):
//   kLuckyMoneyMeter (3), opened by the slot screen's money meter with the selected bet as stake;
//     it then sets prizeMultiplier and moneyMeterRounds and calls addProgressBarValues. Each win
//     adds prizeMultiplier x stake / moneyMeterRounds; the picks of rounds 1 to 4 always win and
//     every later pick loses. At the end the prize is booked once under
//     kCreditAddFromLuckyChallenge and shown in the results popup over the slot screen.
//   kLuckyBetOfFaith (2), the ticket game's run: the ladder and the result go through the ticket
//     game's hooks (BetOfFaithLayer).
// The challenge reports its end once to its owner (setOwner) with kActionFinish, after the
// credit and the results popup.
//
//   LuckyChallenge* lucky = LuckyChallenge::openLucky(bet, &_cData->luckHistory, screen, 3);
//   if (lucky) { lucky->prizeMultiplier = 7; lucky->moneyMeterRounds = 5;
//                lucky->addProgressBarValues(); lucky->setOwner(this); }
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "engine/Actions.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "engine/Vector.h"

namespace engine {
class Animation;
class Label;
class MenuItem;
class ParticleSystemQuad;
class ProgressTimer;
class Sprite;
}  // namespace engine

struct lrHistoryType;

enum LuckyMode : int {
    kLuckyBetOfFaith = 2,
    kLuckyMoneyMeter = 3,
};

// ---- the rules, as plain functions ----------------------------------------------------------------

// The scales of a scene in a window: widthScale = width / 1136, heightScale = height / the
// scene's height divisor (768, or 640 for the item-pair, beauty and Alice scenes), scale = the
// smaller, coverScale = the larger.
struct LuckySceneScales {
    float widthScale;
    float heightScale;
    float scale;
    float coverScale;
};
LuckySceneScales luckySceneScales(const engine::Size& window, float heightDivisor);

// Whether a pick wins: u (uniform in [0, 1)) at or above the lose probability, in rounds 1 to 4.
// A pick in the fifth or any later round loses in every mode.
bool luckyPickWins(double u, double loseProbability, int round);
// The history value of a pick: 1 when the prize was on the right (the right object won, or the
// left one lost), else 0.
int luckyHistoryValue(bool pickedLeft, bool won);
// What one win adds in money-meter mode: multiplier x stake / rounds (0 without rounds).
double luckyMeterWinShare(int multiplier, double stake, int rounds);
// The round at which the challenge ends: 17 in the ticket game, moneyMeterRounds + 1 otherwise.
int luckyTotalRoundCount(int mode, int moneyMeterRounds);
// The round voice after the previous one: k = (int)(6u + 0.5) in 0..6 (0 and 6 half as likely),
// drawn again from the effects' generator while it equals `last`.
int drawLuckyRoundVoice(int last);
// Amount i (1..4) of the money-meter bar: multiplier x bet x i / 4, truncated, in 64 bits.
int64_t luckyMeterAmount(int multiplier, int bet, int i);
// Its text: "%0.0f" below 1,000, then "%0.01f" of the thousands, millions or billions followed by
// "k", "m" or "b" (999 "999", 1500 "1.5k", 2,500,000 "2.5m").
std::string luckyMeterAmountText(double amount);
// The medal's curve from p0 to p3: d = p3 - p0, L = |d|, s = 0.2 L + 0.35 L u1, negated when
// u2 > 0.5; control points p0 + 0.25 d + (s, -s) and p0 + 0.75 d + (-s, s).
engine::BezierConfig luckyBezierPath(const engine::Vec2& p0, const engine::Vec2& p3, double u1, double u2);

// What a themed scene loads and how it measures the window.
struct LuckySceneSetup {
    const char* sheetPlist;  // the scene's sheet in the luck folder; null: none
    const char* sheetImage;
    const char* prefix;      // names the background (prefix + "_back.jpg") and the prompt frame
    float heightDivisor;     // 768 or 640
    bool coverBackground;    // the background scaled by the cover scale both ways (else by each ratio)
};

class LuckyChallenge : public engine::Layer {
public:
    // The scene of the current location's machine kind (luckySceneKind), created over the owner
    // node at z-order 100 with the stake, the history record (not owned, may be null) and the
    // mode. Null when the scene could not be built (no owner, the layer's init failed).
    static LuckyChallenge* openLucky(double sum, lrHistoryType* history, engine::Node* owner, int mode);

    ~LuckyChallenge() override;
    void cleanup() override;

    // Told once, with kActionFinish, when the challenge has ended (after the credit and the
    // results popup in money-meter mode). Not owned.
    void setOwner(ActionDelegate* owner) { _owner = owner; }
    ActionDelegate* getOwner() const { return _owner; }

    // ---- the sixteen virtual slots, in order ----
    using engine::Layer::init;
    // 1: the common initialisation with a prefix (and no sheet of its own).
    virtual bool init(double stake, lrHistoryType* history, engine::Node* owner, const char* prefix, int mode);
    // 2: creates the prompt.
    virtual void makeCTA();
    // 3: the next-round transition, 1.8 s after a win's award when rounds remain.
    virtual void animateCoinAtAction4(engine::Node* node);
    // 4: fades the layer out and hands the result over (once).
    virtual void backToGameEnd();
    // 5: the history row fades in (intro).
    virtual void beginAnimationAction1(engine::Node* node);
    // 6: the win presentation and the medal flight; the base ignores the int.
    virtual void animateCoinAt(const engine::Rect& rect, int value);
    // 7: the prompt vanishes (at a tap).
    virtual void chooseDisapear();
    // 8: appends a pick to the history record and the row.
    virtual void addHistory(int value);
    // 9: the loss presentation.
    virtual void animateFrog(const engine::Rect& rect);
    // 10: the pick, from either object's menu callback.
    virtual void animateTouch(engine::MenuItem* object);
    // 11: hook at the start of a pick; does nothing.
    virtual void animateTouch1(engine::MenuItem* object);
    // 12: after the delay fades the object to the opacity over the duration, and calls
    // animateObject1 as the fade is started; returns delay + duration, the wait before the
    // caller's next step.
    virtual float animateObject(engine::MenuItem* object, float delay, float duration, uint8_t opacity);
    // 13: hook; does nothing.
    virtual void animateObject1(engine::MenuItem* object, float delay, float duration, uint8_t opacity);
    // 14: the endless pulse of the prompt (the argument is ignored).
    virtual void beginCTAAnimation(float unused);
    // 15: the prompt pops in after the delay.
    virtual void reShowCTA(float delay);
    // 16: the prompt returns for the next round, then pulses, and the round sounds play.
    virtual void animateCTAAndNextRoud(float delay);

    // ---- the flow ----
    // The common interface, built when the shared sheet's texture is loaded.
    void continueLoadAndAnimate();
    // The intro, called by the scene once its objects stand.
    void beginAnimations();
    void beginAnimationAction2(engine::Node* node);
    void beginAnimationAction3(engine::Node* node);
    // The round sounds.
    void playNextRound();
    // The objects' menu callbacks.
    void leftObjectAction(engine::Ref* sender);
    void rightObjectAction(engine::Ref* sender);
    void animateTouchAction(engine::Node* node);
    // The reveal of the pick fixed at the tap.
    void animateTouchAction1(engine::Node* node);
    // The medal: "lucky_medal_x%d" with round + 1 in the ticket game, else "lucky_medal" with the
    // round number on it.
    engine::Sprite* getCoinSprite();
    engine::BezierConfig getBezierPath(const engine::Vec2& from, const engine::Vec2& to);
    // Where the medal flies, in the layer's space: the "TOTAL WIN" box in money-meter mode, else
    // beside the prize on the top panel.
    engine::Vec2 medalDestination() const;
    // The award on the medal's arrival: removes the medal, grows the prize, then the next round
    // or the end.
    void animateCoinAtAction3(engine::Node* medal);
    // Counts the shown prize up from `from` to `to` over the duration (only when to > from).
    void countWinFrom(double from, double to, float duration);
    void countWin(float dt);
    // The history row from the record.
    void constructLRHistory();
    // Labels the money-meter bar with its four amounts; kept until the panel exists when called
    // before it (the shared texture still loading).
    void addProgressBarValues();
    // The end of the loss presentation.
    void animateFrogAction(engine::Node* node);
    void backToGameEndAction(engine::Node* node);
    int getTotalRoundCount() const { return luckyTotalRoundCount(mode, moneyMeterRounds); }
    // The question-mark scenes' marks: a touched mark and a vanishing one.
    void touchMark(engine::Node* mark);
    void disappearMark(engine::Node* mark);

    // ---- the record ----
    engine::Sprite* background = nullptr;
    engine::Sprite* topPanel = nullptr;
    engine::Sprite* ctaSprite = nullptr;
    engine::Sprite* historyLabel = nullptr;
    engine::Vector<engine::Sprite*> historyMarkers;
    engine::Sprite* logo = nullptr;
    engine::Label* roundLabel = nullptr;
    engine::Label* winLabel = nullptr;
    engine::MenuItem* backButton = nullptr;
    engine::MenuItem* leftObject = nullptr;
    engine::MenuItem* rightObject = nullptr;
    engine::ParticleSystemQuad* moneyParticle = nullptr;
    int mode = 0;
    double sum = 0;
    double stake = 0;
    int round = 1;
    int moneyMeterRounds = 0;  // rounds of the drawn money-meter row
    int prizeMultiplier = 0;   // multiplier of the drawn money-meter row
    lrHistoryType* history = nullptr;
    double revealDelay = 0.3;
    bool pickedLeft = false;
    int pickResult = 0;  // 0 before the first pick, 2 the last pick won, 3 it lost
    engine::Node* sceneNodeA = nullptr;
    engine::Node* sceneNodeB = nullptr;
    const char* assetPrefix = "";
    engine::Rect pickRect;
    bool pickWon = false;
    engine::MenuItem* pickedObject = nullptr;
    float sceneScale = 1;
    float sceneCoverScale = 1;
    float sceneScaleW = 1;
    float sceneScaleH = 1;
    engine::ProgressTimer* meterBar = nullptr;
    double loseProbability = 0.4;
    engine::Label* meterWinLabel = nullptr;
    engine::Sprite* meterWinBox = nullptr;
    engine::Sprite* meterBarBack = nullptr;

    // The count-up's state, shared by all challenges (one runs at a time).
    static double countCurrent;
    static double countStep;
    static double countTarget;
    // The round voice played last (-1 before any).
    static int lastRoundVoice;

    // The z-order of the challenge in its owner.
    static constexpr int kOwnerZ = 100;

    // A pick is running: the objects were tapped and the next round has not begun.
    bool isPicking() const { return _picking; }
    // The end has begun (no pick is taken any more) / the result has been handed over.
    bool isEnding() const { return _ending; }
    bool hasEnded() const { return _ended; }

protected:
    LuckyChallenge() = default;

    // The common initialisation of every scene: the scene's sheet, the layer, the scales and
    // state, the background, the layer added to the owner, and the request of the shared sheet's
    // texture, whose completion calls `loaded` (at once when the texture is already in memory).
    // False, with nothing added, when there is no owner or the layer cannot be initialised.
    // `beforeShared` (when given) runs after the background is hidden and before the shared sheet
    // is asked for.
    bool initScene(const LuckySceneSetup& setup, double sum, lrHistoryType* history, engine::Node* owner, int mode,
                   std::function<void()> loaded, const std::function<void()>& beforeShared = {});
    // Adds a sheet of the current location's luck folder (its frames and its image), unloaded at
    // the clean-up.
    void addLuckSheet(const char* plist, const char* image);
    // Builds each of the history markers' sprite.
    engine::Sprite* makeHistoryMarker(int value) const;
    // The x of history entry i in the row, for a marker of the width.
    float historyMarkerX(int i, float markerWidth) const;
    // Enables or disables the objects (and the back button where it is shown).
    void setObjectsEnabled(bool enabled);
    // A pickable object of a themed scene: a menu item whose normal and selected images are both
    // sprites of the frame at the scale, with the content size of the scaled image, cascading its
    // opacity, calling leftObjectAction or rightObjectAction, disabled.
    engine::MenuItem* makePickObject(const char* frame, bool left, float scaleX, float scaleY);
    // The same around images of the scene's own (the selected one may be null): the content size of
    // the normal image's bounding box, cascading opacity, disabled.
    engine::MenuItem* makePickItem(engine::Sprite* normal, engine::Sprite* selected, bool left);

    // The medal of a win, shared by the base and the themed scenes: on the parent at z-order z, at
    // the picked object's place (rect's origin, in the parent's space). The base's medal fades in
    // at the scene scale (its sound at once); a themed scene's medal stands fully opaque at
    // startScale and grows to the scene scale in growSeconds (then animateCoinAtAction1). Then it
    // rises, turns over, sends its trail (animateCoinAtAction2, the trail at trailScale) and flies
    // to the prize display, where the award follows.
    void presentMedal(engine::Node* parent, int z, float startScale, bool fadeIn, const engine::Rect& rect,
                      float growSeconds = 0.2f, float trailScale = 1.0f);
    // The chosen sound and the two sparkles at the medal's centre.
    void animateCoinAtAction1(engine::Node* medal);
    // The trail: a particle one z-order below the medal, on the layer, at the scale, flying on its
    // own curve to the destination (the layer's space).
    void animateCoinAtAction2(engine::Node* medal, const engine::Vec2& destination, float trailScale = 1.0f);

    // The themed scenes' failure figure: a batch of the sheet image on the parent at z-order 4 (a
    // plain node in its place when the batch cannot be made), the first frame of the
    // pattern (1, 2, 3, 2, 1) at the place, transparent at scale 0.01; it jumps in, plays its
    // frames once and ends the challenge.
    void addFailureFigure(engine::Node* parent, const std::string& sheetImage, const char* framePattern,
                          const engine::Vec2& place);
    // A sprite of a frame on a batch of the sheet image, the batch added to the parent at z-order z
    // (a plain node in its place when the batch cannot be made). At the place (parent's space).
    engine::Sprite* addSheetSprite(engine::Node* parent, int z, const std::string& sheetImage, const std::string& frame,
                                   const engine::Vec2& place);
    // The figure's frames: the pattern with 1, 2, 3, 2, 1, each 1/12 s, once, the first frame
    // restored at the end.
    engine::Animation* animationArrayForFrog(const char* framePattern) const;
    // A particle system of a location file (a luckAssetPath or bonusGameAssetPath name) on the
    // parent at the place, z-order and scale; null, with nothing added, when it cannot be made.
    static engine::ParticleSystemQuad* addLocationParticle(engine::Node* parent, const std::string& file,
                                                           const engine::Vec2& place, int z, float scale = 1.0f);
    // The same for a particle file of the app's resources (makeParticle).
    static engine::ParticleSystemQuad* addPackageParticle(engine::Node* parent, const std::string& file,
                                                          const engine::Vec2& place, int z, float scale = 1.0f);
    void AABFAction1(engine::Node* figure);
    void AABFAction2(engine::Node* figure);

    LuckySceneSetup _setup{nullptr, nullptr, "", 768.0f, false};

private:
    void buildMoneyMeterPanel();

    ActionDelegate* _owner = nullptr;
    // The scene's sheets in the luck folder (frames file, image), resolved when they were added.
    std::vector<std::pair<std::string, std::string>> _sheets;
    bool _loaded = false;   // the shared texture's completion has run
    bool _picking = false;
    bool _ending = false;   // backToGameEnd has started
    bool _ended = false;    // the result has been handed over
    bool _cleanedUp = false;
    bool _progressValuesWanted = false;
    bool _progressValuesShown = false;
};

// The frames of a pattern ("lucky_slon_go_%d") for the numbers, each shown `delay` seconds, played
// once; with `restore` the sprite's frame from before comes back at the end. A frame the caches
// lack stands in at the manifest's size.
engine::Animation* luckyFrameAnimation(const char* pattern, const std::vector<int>& numbers, float delay,
                                       bool restore = false);
// first, first + 1, .. last (or down to last when it is the smaller).
std::vector<int> luckyFrameRange(int first, int last);
// A frame name of a pattern with one number ("lucky_slon_go_%d", 3).
std::string luckyFrameName(const char* pattern, int number);

// Creates a themed scene (each scene's initWithSumm): its init with the arguments of openLucky,
// then the engine's reference counting; null, with nothing added, when init fails.
template <class Scene>
Scene* createLuckyScene(double sum, lrHistoryType* history, engine::Node* owner, int mode) {
    Scene* scene = new Scene();
    if (!scene->init(sum, history, owner, mode)) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

// Declares a themed scene of a family: its constructor and its initWithSumm (the scene openLucky
// creates, built by createLuckyScene).
#define LUCKY_DECLARE_SCENE(Scene, Family)                                                               \
    class Scene : public Family {                                                                        \
    public:                                                                                              \
        Scene();                                                                                         \
        static Scene* initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode);   \
    }

// Defines a themed scene's constructor (on its family's row) and its initWithSumm.
#define LUCKY_DEFINE_SCENE(Scene, Family, members)                                               \
    Scene::Scene() : Family(members) {}                                                           \
    Scene* Scene::initWithSumm(double sum, lrHistoryType* history, engine::Node* owner, int mode) { \
        return createLuckyScene<Scene>(sum, history, owner, mode);                                \
    }
