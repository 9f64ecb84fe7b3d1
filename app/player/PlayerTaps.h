#pragma once
// The taps of the headless player: touches at points of the screen, handed to the engine's touch
// dispatch as a finger would. The screen tests use them too, without the rest of the player.
//
// Each area of the game that shows popups waiting for the player has a tapper of its own file
// (SlotTaps.cpp for the slot screen, OfferTaps.cpp for the offers over any screen, DailyTaps.cpp for
// the progression screens), declared below
// and listed in PlayerTaps.cpp, where tapWaitingPopup asks them in turn.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Node.h"

namespace engine {
class MenuItem;
}  // namespace engine

// The first child of a type of the node (null for a null node).
template <typename T>
T* childOf(engine::Node* parent) {
    if (!parent) return nullptr;
    for (engine::Node* child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

class AskReviewScene;
class LuckyChallenge;
class ReturnBonusLayer;

// A player's tap on a menu item: a touch down and up at the item's centre through the engine's
// touch dispatch. True when the item's menu took the touch on that item (the item is then
// activated, if enabled). False when the item is not shown, or when the touch landed on something
// else: the touch is then called off, and `miss` (when given) names the item meant and what took
// the touch instead (another button, or the picture drawn on top there).
bool tapMenuItem(engine::MenuItem* item, std::string* miss = nullptr);

// A touch down and up at a window point through the engine's touch dispatch (for what closes on a
// tap anywhere).
void tapAt(const engine::Vec2& point);
// "a tap at (x, y) meant for <meant> landed on <what is drawn on top there>", for a tap that the
// thing meant did not take.
std::string missedTap(const engine::Vec2& point, const std::string& meant);

// The first shown, enabled menu item with an action in the subtree (the node itself included).
engine::MenuItem* actionItemIn(engine::Node* node);
// Whether no shown sibling with a button of its own stands above the popup (a higher z-order, or
// the same one and added later): a popup under another waits until that one is done.
bool standsOnTop(const engine::Node* popup);

// Taps what a player taps on a popup that waits for the player, asking each area's tapper in
// turn. False when no such popup waits (or it does not take the tap yet), or when the tap landed
// elsewhere (then `miss`, when given, says where, as for tapMenuItem).
bool tapWaitingPopup(std::string* miss = nullptr);

// ---- the areas' tappers: each taps a waiting popup of its area and says whether it did ----

// The offers, over whatever screen: the trio offer's left column bought (nothing to tap while its
// purchase waits for the store), the free coins collected, any other special offer closed; each
// once it has come to rest.
bool tapOfferWaitingPopup(std::string* miss);

// The slot screen: the results popup's button, the free-spins banner (anywhere), the jackpot win
// show's collect button, the tutorial window on top (anywhere).
bool tapSlotWaitingPopup(std::string* miss);
// The lucky challenge over the slot screen: the money meter's PLAY NOW, then each round the left
// or the right object (drawn from the player's own generator, seeded by setLuckyPickSeed), once
// the challenge stands on top (not while a popup over it, such as the review prompt, is there).
bool tapLuckyWaitingPopup(std::string* miss);
void setLuckyPickSeed(uint32_t seed);
// The store's popups: the review prompt is put off (its later button) once it waits for an answer;
// an open VIP store, VIP overview, benefits table or promotion popup is closed by its close button.
bool tapStoreWaitingPopup(std::string* miss);
// Whether a node is one of the store's VIP screens (the VIP store, overview, benefits table or
// promotion popup).
bool isStoreScreenNode(const engine::Node* node);
// The wheels and the event popups on whatever screen runs: the wheel bonus's PLAY NOW, the prize
// wheel's SPIN (once), the event cards' GET SPINNING or PLAY NOW, the room cards' OK (the level-up
// card's close), and the multiplier wheel as the plan says: by default closed once its count-up has
// ended; with videoOnce the first one's video is watched first; with buy its offer is bought and
// the bought spin taken before the close.
bool tapWheelWaitingPopup(std::string* miss);
struct WheelTapPlan {
    bool videoOnce = false;
    bool buy = false;
};
// A new plan (the video counts as not yet asked for).
void setWheelTapPlan(const WheelTapPlan& plan);

// The bonus road: the bonus overlay once it takes the tap, a bonus scene's tutorial, else the
// scene's first enabled box that has not been opened, or its first enabled target, circle or ring
// still closed (nextBonusTap: that item, or null), or a ring-catch scene's ring with a piece inside
// (tapBonusCatch). A tap on a target, circle or ring notes what it reveals among the catch notes.
engine::MenuItem* nextBonusTap();
bool tapBonusWaitingPopup(std::string* miss);
// The mystery gift over the slot screen: PLAY NOW, a box of the pick (drawn from the player's own
// generator, seeded by setGiftPickSeed), the scratch card it may bring (a pad a tap), the winner
// face's collect area. lastGiftPick: the box tapped last and its prize index.
struct GiftPickRecord {
    int slot = -1;
    int prize = -1;
};
bool tapGiftWaitingPopup(std::string* miss);
void setGiftPickSeed(uint32_t seed);
const GiftPickRecord& lastGiftPick();
// The progression screens over the slot screen, the one on top first: the level-up view's COLLECT
// once it shows (or CHECK IT NOW, see below), the river popups' COLLECT (once: not while its coins
// count down), OK, and the board's close button.
bool tapDailyWaitingPopup(std::string* miss);
// Whether the player takes CHECK IT NOW when a level-up view offers it (default: COLLECT).
void setLevelUpChoosesCheckItNow(bool checkItNow);
// The lobby's return bonus, once its count-up has ended: under the first-run tutorial its tap
// catcher (the collect, then the second step's close), else COLLECT while today is ready and the
// close button otherwise. False while it takes no tap (the status answer not in, the count-up, the
// collect waiting for the server's answer, the total running down), or when the tap landed
// elsewhere (`miss`).
bool tapReturnBonus(ReturnBonusLayer* popup, std::string* miss);
// Whether a progression popup stands over every other popup of the slot screen (it waits for its
// own tap before anything under it can be reached).
bool dailyPopupOnTop();
// A ring-catch scene, asked in every frame: taps an enabled ring with a piece inside it (the
// catch test, which the ring's highlight shows) and notes the ring, the piece and what the catch
// paid (or the end, or a miss); takeBonusCatchLines hands the notes over once.
bool tapBonusCatch(std::string* miss);
std::vector<std::string> takeBonusCatchLines();
// A bonus scene played by drags (DragTaps.cpp): the oyster scene's seahorse dragged into the next
// oyster in turn once the scene takes touches, noted with what the feeding pays; a wave scene's next
// stone or cup dragged onto a free cell's centre, each stage's cells noted once the third is down;
// takeBonusDragLines hands the notes over once.
bool tapBonusDrag(std::string* miss);
std::vector<std::string> takeBonusDragLines();

// ---- what the areas' screens look like to a player ----

// Whether the live slot screen takes a spin as a player sees it: it is the running scene, idle or
// short of credits, no run or line presentation goes on, its spin button is enabled, no leaderboard
// tutorial is due (the spin button does nothing until it has been shown), and nothing
// covers it (a popup, the bonus results' backdrop, a tutorial, the jackpot help, the drop-down
// menu, the money meter, the lucky challenge, an offer, the review prompt, a progression popup, a
// wheel or an event popup).
bool slotScreenIdle();
// An offer popup is open (closing included).
bool offerOpen();
// The popup's open animation has ended (a player taps what has come to rest).
bool offerShownInFull(const engine::Node* popup);
// The review prompt over a screen (one of its children), answered or not; null when none.
AskReviewScene* reviewPromptOver(engine::Node* screen);
// The lucky challenge open over the slot screen (or over the ticket game there) that has not
// handed its result over; null when none.
LuckyChallenge* luckyChallengeOnSlotScreen();
// The progression popup (the level-up view, a river popup) drawn on top among the node's children,
// or null; and whether a node is one.
engine::Node* topDailyPopupOn(engine::Node* screen);
bool isDailyPopupNode(const engine::Node* node);
// Whether a wheel or an event popup waits in the running scene (the multiplier wheel, the prize
// wheel before it has handed back, an event or room card that is not closing).
bool wheelPopupOpen();
