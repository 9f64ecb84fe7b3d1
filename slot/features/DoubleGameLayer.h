#pragma once
// The double-up gamble of the slot screen. The reels view takes the offered win off the credits
// (booked as kCreditAddFromCorrection, which counts nothing else) and the slot screen opens this layer with it at stake (z 200, tag 200, the screen as delegate).
// The player bets on the colour of a drawn card (2X) or on its suit (4X); a right guess doubles
// or quadruples the stake, a wrong one loses it and closes the gamble with kActionClose. After a
// right guess "take" credits the stake (kCreditAddFromDoubleWin) and closes with kActionCollect.
// A rewarded video doubles the stake once per gamble without a draw. The last six drawn cards
// stay in GameData::luckHistory (shared with the lucky challenge) and show as a row of cards.
//
// A draw pays by the kind of pick that started it (colour 2X, suit 4X), whatever tab is selected
// when the card lands; "take" is off while a card is being drawn.
#include <functional>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
class Sprite;
}  // namespace engine

// Card and pick pictures by suit (0 club, 1 diamond, 2 heart, 3 spade); the colour bet uses
// entries 0 and 1.
extern const char* const DoubleGameItem[4];
extern const char* const DoubleGameCardNorm[4];
extern const char* const DoubleGameCardSlant[4];

// ---- the draw ------------------------------------------------------------------------------------

struct DoubleGameDraw {
    int card = 0;      // the drawn card's index (0..1 colour, 0..3 suit)
    bool won = false;  // the card is the picked one
};

// The card drawn for a pick. random48 is the system's 48-bit generator (lrand48). Colour pick
// (0 or 1): r = random48() % 10, r <= 3 wins (the picked card), else the other colour. Suit pick
// (0..3): r <= 2 wins, else (pick + 1 + random48() % 3) mod 4, one of the other suits.
DoubleGameDraw drawDoubleGameCard(bool colourPick, int pick, const std::function<long()>& random48);

// The stake after a draw: doubled (colour) or quadrupled (suit) when won, 0 when lost.
double doubleGameStakeAfter(double stake, bool won, bool colourPick);

// ---- the layer -----------------------------------------------------------------------------------

class DoubleGameLayer : public engine::Layer, public NetworkLayer {
public:
    static DoubleGameLayer* createDoubleGameLayer(double win);
    DoubleGameLayer() = default;
    ~DoubleGameLayer() override;
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    using engine::Layer::init;
    virtual bool init(double win);

    // Buttons (the sender is the pressed item).
    void onColor(engine::Ref* sender);
    void onSuit(engine::Ref* sender);
    void on2X(engine::Ref* sender);
    void on4X(engine::Ref* sender);
    void onTake(engine::Ref* sender);
    void onClickRewardVideoCard(engine::Ref* sender);
    void onInfo(engine::Ref* sender);
    void onInfoArrow(engine::Ref* sender);
    void onInfoCancel(engine::Ref* sender);

    // The reward of a watched video: the stake doubles (once per gamble).
    void AfterWatchRewardVideo();

    void updateMode();
    // Draws the card for a pick (the picks call it).
    void addCard(int card);
    // The settlement when the card animation ends.
    void addCardAction1();
    // Rebuilds the history cards from GameData::luckHistory.
    void updateCards();

    // The live gamble; set by init, cleared by the destructor.
    static DoubleGameLayer* mInstance;

    // ---- the record ----
    double stake = 0;
    engine::Sprite* board = nullptr;
    std::vector<engine::Sprite*> historyCards;
    ActionDelegate* delegate = nullptr;
    engine::Sprite* colorBoard = nullptr;
    engine::Sprite* suitBoard = nullptr;
    bool colorMode = true;
    bool lastPickWon = false;
    int pick = -1;
    engine::Label* instructionLabel = nullptr;
    engine::Sprite* drawnCard = nullptr;
    engine::Label* stakeLabel = nullptr;
    double shownStake = 0;
    double countStep = 0;
    engine::Sprite* infoPanel = nullptr;
    engine::Sprite* infoOverlay = nullptr;
    engine::MenuItem* takeButton = nullptr;
    engine::MenuItem* videoButton = nullptr;
    // The pick under way was a colour pick (pays 2X) rather than a suit pick (4X).
    bool pickWasColour = true;
    // The card under way, kept for the history.
    int drawnIndex = -1;
    // A rewarded video has doubled the stake.
    bool videoRewarded = false;
    // The gamble is closing (a take or a loss); nothing more is taken.
    bool closing = false;
    // Take was enabled when the draw under way began.
    bool takeWasEnabled = false;
    // The help panel's own scale, given back after its close animation.
    float infoPanelScale = 1.0f;

private:
    // A pick of the colour board (2X) or of the suit board (4X).
    void pickCard(engine::Ref* sender, bool colour);
    void startCount();
    void finish(int code);
};
