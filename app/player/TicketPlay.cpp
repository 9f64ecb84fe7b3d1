// The ticket game as the headless player plays it on the slot screen: opened through its entry (no
// screen offers it), its free ticket's call to the server answered, a bronze run tapped through to
// its end, the results popup collected and the popup closed; the machine's row must be the
// screen's again afterwards.
#include <string>

#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Tables.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "engine/Texture2D.h"
#include "lucky/BetOfFaithLayer.h"
#include "lucky/LuckyChallenge.h"
#include "slot/GameControllerView.h"
#include "slot/features/ResultsShow.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// Over the slot screen's popups and panels.
constexpr int kTicketGameZ = 300;

// The button of the popup showing the picture.
MenuItem* buttonShowing(Node* node, const std::string& picture) {
    if (auto* item = dynamic_cast<MenuItemSprite*>(node)) {
        auto* image = dynamic_cast<Sprite*>(item->getNormalImage());
        if (image && image->getTexture() && image->getTexture()->getPath() == picture) return item;
    }
    for (Node* child : node->getChildren())
        if (MenuItem* found = buttonShowing(child, picture)) return found;
    return nullptr;
}

}  // namespace

bool SlotSession::playTicketGame(std::string& line) {
    if (!stepUntilIdle()) return false;
    GameControllerView* s = screen();
    if (!s) return fail("the ticket game has no slot screen to open over");
    GameData& d = _player.record();
    const int machineRow = locationIndex;
    const int ticketsBefore = d.bofTickets;
    const double creditsBefore = d.credits;

    RefPtr<BetOfFaithLayer> bof(BetOfFaithLayer::createBOF());
    if (!bof) return fail("the ticket game could not open");
    s->addChild(bof.get(), kTicketGameZ);
    const int ticketsGranted = d.bofTickets;
    // The free ticket's call to the game server.
    if (!_player.waitForAnswers([] { return HttpClient::getInstance()->getPendingRequestCount() == 0; }))
        return fail("the game server did not answer the free ticket's call");
    _player.harness().stepSeconds(0.5);

    std::string miss;
    if (!tapMenuItem(bof->bronzeToggle, &miss)) return fail("the ticket game's bronze stake could not be tapped: " + miss);
    MenuItem* play = buttonShowing(bof.get(), "bof/bof_play_button_back_normal.png");
    if (!play || !tapMenuItem(play, &miss))
        return fail("the ticket game's play button could not be tapped: " + (play ? miss : "there is none"));
    if (!bof->challenge) return fail("the ticket game's run did not open (" + std::to_string(d.bofTickets) + " tickets)");
    const int ticketsCharged = d.bofTickets;
    const int themeRow = locationIndex;
    report(std::string("ticket game: a bronze run on ") + locationTable[themeRow].name);

    // The run, tapped through, then its results popup collected.
    const double start = Director::getInstance()->getTotalTime();
    int frames = 0;
    while (bof->playing || ResultsShow::mInstance) {
        if (Director::getInstance()->getTotalTime() - start > _options.maxGameSecondsPerStep)
            return fail(bof->playing ? "the ticket game's run did not end" : "the ticket game's results stayed open");
        _lucky.observe();
        if (++frames % 30 == 0 && !tapWaitingPopup(&miss) && !miss.empty()) return fail(miss);
        _player.harness().step();
    }
    _lucky.observe();
    _player.harness().stepSeconds(0.5);

    MenuItem* close = buttonShowing(bof.get(), "bof/bof_x_button_normal.png");
    if (!close || !tapMenuItem(close, &miss))
        return fail("the ticket game's close button could not be tapped: " + (close ? miss : "there is none"));
    if (bof->getParent()) return fail("the ticket game did not close");
    if (locationIndex != machineRow)
        return fail("the ticket game left the location row at " + std::to_string(locationIndex) + ", not the machine's " +
                    std::to_string(machineRow));
    const double won = d.credits - creditsBefore;
    line = "ticket game: tickets " + std::to_string(ticketsBefore) + " → " + std::to_string(ticketsGranted) + " → " +
           std::to_string(ticketsCharged) + ", theme " + locationTable[themeRow].name + ", credit +" +
           numberWithCommas(won) + " bet of faith";
    return true;
}
