#pragma once
// The timed wheel: a free prize game every 30 minutes, a scene of its own that the lobby's
// fountain pushes and that pops itself when it is left. On the right, pages lead through the game
// (0 welcome, 1 chests, 2 spin, 3 result, 4 waiting); on the left, a wheel of 16 prize segments
// with eight rim markers. Every chest with a diamond lights a marker (the first chest always holds
// one); an empty chest ends the picking. One spin then pays the segment under every lit marker.
// The result may be doubled once by a rewarded video (DOUBLE WIN, whose button then goes); on the
// waiting page a respin at twice the prizes is bought ("wheel_new_respin") or watched for.
//
// The wait: the next game is due 1,800 s after "LAST_WHEEL_NEW_TIME" (seconds since the epoch,
// 0 = none), or, before the first game, 900 s after "game_first_start_time".
//
// A respin, bought or watched, is pending under "WHEEL_NEW_RESPIN_PENDING" until its doubled spin
// has come to rest and been paid: closing the wheel, or the purchase code being cleared by another
// screen, does not lose it; the next visit starts the doubled game. A watched respin books no
// purchase. Credits are booked with kCreditAddFromTimeQuestWheel and the multiplier.
#include <string>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "daily/WheelTurn.h"
#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
class Scene;
class Sprite;
struct BezierConfig;
}  // namespace engine
class CoinRain;

// The segments' prizes and the weights of their draw.
extern const int wh_rewards_new[16];
extern const int wh_rewards_weight[16];

class WheelLayerNew : public engine::Layer, public NetworkLayer, public ActionDelegate {
public:
    // The button kinds of addNextButton.
    enum ButtonKind { kNext = 0, kStart = 1, kCollect = 2, kRespin = 3, kToLobby = 4, kFreeRespin = 5, kDoubleWin = 6 };

    // A new scene holding a new wheel, for the caller to push.
    static engine::Scene* createWheelScene();
    static WheelLayerNew* create();
    bool init() override;
    ~WheelLayerNew() override;
    void onAction(engine::Ref*, int, void*) override {}

    // Seconds until the next game; 0 once it is due.
    static double getTimeToSpin();
    // Stores 0 (clear) or now, whole seconds, under "LAST_WHEEL_NEW_TIME".
    static void resetTimer(bool clear);

    // ---- rules ----
    // The weight of stop k (0..15) with the lit markers: the sum of wh_rewards_weight[(k + 2i) mod 16]
    // over the lit markers i.
    static int stopWeight(const bool lit[8], int k);
    // The stop drawn by c (0 <= c < the sum of the weights); -1 when no marker is lit.
    static int stopForDraw(const bool lit[8], long c);
    // The prize of the wheel resting with stop j under marker 0: the segments under the lit markers,
    // each times the multiplier (single precision).
    static float prizeForStop(const bool lit[8], int j, float multiplier);
    // A segment's text: "%dM", "%dK" or "%d", one character per line.
    static std::string segmentText(int prize);
    // The Bezier path from a to b with the draw r in [0, 1).
    static engine::BezierConfig bezierPath(const engine::Vec2& a, const engine::Vec2& b, double r);

    // ---- the game ----
    void openPage(int page);
    engine::MenuItem* addNextButton(const engine::Vec2& point, int kind);
    void onNext(engine::Ref* sender);
    void onChestTap(engine::Ref* sender);
    // Opens chest index; whether it held a diamond (an open chest counts as yes).
    bool openBox(int index, bool animate);
    engine::BezierConfig getBezierPath(const engine::Vec2& a, const engine::Vec2& b);
    void onSpin();
    void update(float dt) override;
    void AfterWatchRewardVideoForFreeWheel();
    void AfterWatchRewardVideoForDoubleWin();
    void onClose(engine::Ref* sender);

    // The markers lit now.
    int litCount() const;
    // The button of a kind on the page shown, or null.
    engine::MenuItem* buttonOf(int kind) const;

    static WheelLayerNew* mInstance;

    bool foundEmpty = false;
    WheelTurn turn;  // speed, decelerating, aligned, rotation, target
    float targetRotation = 0;
    float prize = 0;
    float multiplier = 1.0f;
    engine::Label* winLabel = nullptr;
    engine::Sprite* panel = nullptr;
    engine::Sprite* wheel = nullptr;
    engine::Sprite* page = nullptr;
    std::vector<engine::Sprite*> diamonds;
    std::vector<engine::Sprite*> golds;
    std::vector<engine::Sprite*> closedChests;
    std::vector<engine::Sprite*> chestBacks;
    std::vector<engine::Sprite*> chestFronts;
    std::vector<engine::MenuItem*> chestAreas;
    engine::Label* countdownLabel = nullptr;
    int currentPage = -1;
    bool animating = false;
    CoinRain* coinRain = nullptr;
    bool doubled = false;  // DOUBLE WIN was paid for this result

private:
    void startSecondGame();
    void settleSpin();
    engine::Vec2 markerPosition(int marker) const;
    bool _left = false;
};
