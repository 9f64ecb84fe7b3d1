#pragma once
// The progressive jackpot panel above the reels of a machine without a side feature, and the
// lobby's jackpot-frenzy popup.
//
// JackpotPanel shows the machine's jackpot tiers growing in real time (its per-frame tick grows
// the jackpots of every machine with a positive status), whether the current bet plays for the
// jackpot, the jackpot minimum bet and the machine's last winner from the game server
// ("getWinner"). The slot screen creates it (addJackpotOrWheelPanel), refreshes it with
// setActiveStatus after every bet change, and freezes the machine's tiers with
// setJackpotStatus(true) while a won jackpot is paid out.
//
// JackpotFrenzy counts down to midnight; PLAY NOW switches GameData::jackpotFrenzyOn on until
// that midnight (after it the flag is cleared again) and reports kActionPlay to its owner.
#include <string>

#include "catalogue/ActionDelegate.h"
#include "engine/Layer.h"
#include "engine/Sprite.h"
#include "engine/Vector.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
}  // namespace engine

class JackpotPanel : public engine::Sprite, public NetworkLayer {
public:
    static JackpotPanel* createPanel();
    ~JackpotPanel() override;
    void onExit() override;
    bool init() override;
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;

    // Re-applies the bet rule: the machine's jackpot status (2 playing, 1 not) and the colours and
    // pictures that show it.
    void setActiveStatus();
    // True while the current machine's jackpot is being won and paid out: its tiers do not grow.
    void setJackpotStatus(bool active);
    // The per-frame tick (dt in seconds).
    void increaseTimer(float dt);
    // GET <API base>/getWinner?location=<locationIndex + 1>; answered by getInfoRequest.
    void getInfo();
    void getInfoRequest(engine::HttpClient* client, engine::HttpResponse* response);
    // GET of the winner's photo address; answered by save_photo.
    void getPhoto(std::string url);
    // The info button: the slot screen's jackpot help.
    void onClickJackpotIntroduction(engine::Ref* sender);

    // Applies a winner answer's body (what getInfoRequest does with a parsed body).
    void applyWinnerAnswer(const std::string& body);
    // The three-tier layout (the location row's jackpot flag), else the single tier.
    bool threeTiers() const { return _threeTiers; }

    engine::Label* minBetLabel = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* jackpotLabel = nullptr;
    engine::Label* miniLabel = nullptr;
    engine::Label* megaLabel = nullptr;
    engine::Label* statusLabel = nullptr;
    engine::Sprite* winnerPhoto = nullptr;
    engine::Label* winnerNameLabel = nullptr;
    engine::Label* winAmountLabel = nullptr;
    std::string winnerId;
    bool jackpotWinActive = false;
    engine::Sprite* frenzyBadge = nullptr;
    engine::MenuItem* infoButton = nullptr;
    engine::Vector<engine::Sprite*> tierBadges;
    engine::Vector<engine::Sprite*> tierMarkers;
    static const char* const tierImages[6];

private:
    void showWinnerPhoto(const std::string& file);
    bool _threeTiers = false;
};

class JackpotFrenzy : public engine::Layer, public NetworkLayer {
public:
    static JackpotFrenzy* createFrenzy();
    ~JackpotFrenzy() override;
    void onExit() override;
    bool init() override;

    // The one-second countdown.
    void frenzyTimer(float dt);
    // The PLAY NOW button.
    void onClickFrenzy(engine::Ref* sender);

    engine::Label* countdownLabel = nullptr;
    int secondsLeft = 0;
    engine::Sprite* popup = nullptr;
    ActionDelegate* owner = nullptr;
    engine::MenuItem* playButton = nullptr;

    // Keeps a running frenzy's end in view from the director's scheduler, whatever screen is up:
    // once its midnight has passed GameData::jackpotFrenzyOn is cleared (checked once a second).
    static void watchFrenzyEnd();
};
