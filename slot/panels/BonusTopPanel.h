#pragma once
// The strip above the reels of a machine with a side feature (the Zurid uz Irizer, the mystery
// gift, the jackpot scratcher, the money meter, or the river challenge on a 4-row machine while it
// runs). It names the feature, shows its minimum bet and whether the current bet plays for it,
// marks the frenzy days, opens the feature's help, shows the machine's last winner from the game
// server ("getWinner") and, in river mode, the machine's current river achievement, its progress
// and the river popups.
//
// The slot screen creates it (addJackpotOrWheelPanel) and refreshes it with setActiveStatus after
// every bet change, when it sets its starting bet, when its entry transition ends and at the end of
// each run.
#include <string>

#include "catalogue/ActionDelegate.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
}  // namespace engine

class RiverUILayer;

class BonusTopPanel : public engine::Sprite, public NetworkLayer, public ActionDelegate {
public:
    static BonusTopPanel* createPanel();
    ~BonusTopPanel() override;
    void onExit() override;
    bool init() override;
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;
    void onAction(engine::Ref* sender, int code, void* data) override;

    // Re-applies the bet rule, the badge, the icon and the river state.
    void setActiveStatus();
    // The help button.
    void onClickWheelIntroduction(engine::Ref* sender);
    // The ACHIEVEMENTS button of river mode (ignored in the other modes).
    void onClickRiverAchievement(engine::Ref* sender);
    // GET <API base>/getWinner?location=<locationIndex + 1>; answered by getInfoRequest.
    void getInfo();
    void getInfoRequest(engine::HttpClient* client, engine::HttpResponse* response);
    void getPhoto(std::string url);
    // Applies a winner answer's body.
    void applyWinnerAnswer(const std::string& body);

    // Whether the current bet plays for the feature.
    bool isPlaying() const;

    engine::Label* minBetLabel = nullptr;
    engine::Label* captionLabel = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Sprite* frenzyBadge = nullptr;
    engine::Sprite* featureIcon = nullptr;
    engine::Label* statusLabel = nullptr;
    engine::Label* progressLabel = nullptr;
    engine::Sprite* winnerPhoto = nullptr;
    engine::Label* winnerNameLabel = nullptr;
    engine::Label* winAmountLabel = nullptr;
    std::string winnerId;
    engine::MenuItem* infoButton = nullptr;
    engine::MenuItem* achievementsButton = nullptr;
    // The river popup the panel opened and waits for (held while it is open).
    engine::RefPtr<RiverUILayer> riverPopup;
    int mode = 0;

private:
    void setStatusText(const char* playingText, const char* notPlayingText, bool playing);
    void replaceBadge(const char* file, const engine::Vec2& at);
    void replaceIcon(const char* file, const engine::Vec2& at, float scale);
    void openRiverPopup(int kind, bool keep);
    void showWinnerPhoto(const std::string& file);
};
