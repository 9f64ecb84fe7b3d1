#pragma once
// The daily return-bonus popup, opened by the lobby at z-order 301 with tag 301 (its daily-bonus
// button, the world map when today's bonus is ready, the first-run tutorial). While the preference
// "Tutor" is 1 it carries the tutorial's steps 2 and 3 and hands the tutorial back to the lobby.
// Until the popup itself is built it closes on its first frame (ClosingPopupLayer): nothing is
// shown, paid or booked; when "Tutor" was 1 its close writes 2 and then 3 (its two steps) and has
// the lobby show the tutorial's next step, as the popup's own tutorial does at its end.
#include "catalogue/ClosingPopupLayer.h"

class ReturnBonusLayer : public ClosingPopupLayer {
public:
    static ReturnBonusLayer* create();
    bool init() override;
    void onExit() override;

    // Opened by the world map on entry (set by the lobby): when the popup leaves the lobby, the
    // lobby schedules its offer (WorldLayer::checkFBStatus with 0).
    bool fromLobby = false;

protected:
    void closeAtOnce() override;

private:
    bool offerScheduled = false;
};
