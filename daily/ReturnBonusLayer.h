#pragma once
// The return bonus: a 30-day calendar kept by the game server that pays once a day for coming
// back. The popup asks the server for the calendar when it opens (dailyBonusStatus) and shows
// nothing until the answer; the day's amount (its base raised by level, friends and VIP level) is
// counted up on three panels into a total and collected with a button.
//
// Collecting asks the server (getDailyBonus); only its answer with "flag" 1 marks the day
// collected, moves the day on and books the credit, once (kCreditAddFromReturnBonusStreak while a
// monthly card runs, else kCreditAddFromReturnBonus). Both buttons stay off from the tap until that
// answer is handled; the total then runs down on the screen (the credit is already booked, so a
// close meanwhile loses nothing). A refused or failed collect pays nothing and gives the buttons
// back. Day indexes stay in 0..29: a server day outside is ignored, and after day 30 the calendar
// starts again at day 0, as the server's does.
//
// The lobby adds it at z-order 301, tag 301 (its daily-bonus button, the world map when today is
// ready, with fromLobby set, and the first-run tutorial, "Tutor" 1). Under "Tutor" 1 a tap on
// the popup collects (only while the collect button is tag 1), then step 2 ("Tutor" 2) shows;
// its tap closes the popup, writes "Tutor" 3 and has the lobby show the world.
#include <string>

#include "engine/Layer.h"
#include "state/CreditLedger.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class Node;
class ParticleSystem;
class Sprite;
}  // namespace engine
struct GameData;

constexpr int kReturnBonusDays = 30;
// 27,500 + 2,500 x day.
extern const int returnBonusDayBase[kReturnBonusDays];

class ReturnBonusLayer : public engine::Layer, public NetworkLayer {
public:
    // ---- rules ----
    static double levelBonusFor(int day, int level);
    static double friendsBonusFor(double levelBonus, int friendCount);
    static double vipBonusFor(double levelBonus, int vipLevel);
    // A calendar day's amount on the week row.
    static double dayAmount(int day, int level, int friendCount, double vipBonus);
    // The day after `day` (after day 29: day 0).
    static int nextDay(int day);
    // GameData::dailyIndex moved on to the next day; after day 30 a new calendar with no day
    // collected.
    static void moveToNextDay(GameData& d);
    // The monthly card's rule for a collection on `today` (days since 1970): the reason to book
    // under, updating the card's days in the record.
    static kCreditAddFromType creditReason(GameData& d, int today);
    // "Collect in %02d:%02d:%02d" of GameData::dailyTime.
    static std::string getTimeText();

    static ReturnBonusLayer* create();
    bool init() override;
    void onExit() override;
    void update(float dt) override;

    void getDailyBonusResponse(engine::HttpClient* client, engine::HttpResponse* response);
    void onCollectAnswer(engine::HttpClient* client, engine::HttpResponse* response);
    void onBonusCollect(engine::Ref* sender);
    void showTutorial();
    void tutorAction(engine::Ref* sender);
    void onSecond(float dt);
    void onTutorialSecond(float dt);

    int countStep = 0;
    double rate = 0;
    engine::Sprite* panel = nullptr;
    engine::ParticleSystem* glow = nullptr;
    engine::Label* bonusLabels[3] = {nullptr, nullptr, nullptr};
    engine::Label* totalLabel = nullptr;
    engine::Label* buttonLabel = nullptr;
    double friendsBonus = 0;
    double levelBonus = 0;
    double vipBonus = 0;
    double totalBonus = 0;
    double shownValue = 0;
    engine::MenuItem* collectButton = nullptr;
    engine::MenuItem* closeButton = nullptr;
    int dayIndex = 0;
    engine::Node* tutorialItem = nullptr;
    engine::Node* tutorialMenu = nullptr;
    engine::Node* tutorialGlow = nullptr;
    engine::Node* tutorialCharacter = nullptr;
    engine::Node* tutorialFrame = nullptr;
    engine::Node* tutorialPrompt = nullptr;
    int tutorialCountdown = 0;
    // Set by the lobby's world-map check: the lobby schedules its offer when the popup leaves.
    bool fromLobby = false;
    bool openedByLobby() const { return fromLobby; }

    // The state of the popup.
    enum class Phase { Waiting, Counting, Idle, Collecting, Draining, Done, Closing };
    Phase phase = Phase::Waiting;
    // The credit booked by the last collect (0 before).
    double collected = 0;

private:
    void build();
    void collect();
    void finishDrain();
    void removeTutorialNodes();
    void closePopup();
    bool offerScheduled = false;
};
