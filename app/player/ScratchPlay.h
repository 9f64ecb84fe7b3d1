#pragma once
// The headless player at the lobby's scratch cards: the scratch-card button tapped, a rewarded
// video watched for a card when none is owned, every owned card scratched by a finger dragged over
// its pads until it is decided, a win's results popup collected, the layer closed and the
// scratch-card offer that follows closed. The rewarded videos must be answered (the local ads
// stand-in installed, as StorePlay::installActivity does).
#include <string>
#include <vector>

class SlotSession;

struct ScratchRoundReport {
    struct Card {
        int prize = -1;       // the prize index won, -1 for a card that does not win
        double credit = 0;    // what the ledger booked for it under the scratch-card reason
        int cardsBefore = 0;  // cards owned when it was dealt
        int cardsAfter = 0;   // ... once it was settled
    };
    std::vector<Card> cards;
    bool videoWatched = false;
    bool offerShown = false;
};

class ScratchPlay {
public:
    // Plays the round in the live lobby; false with the session's error set.
    static bool playLobbyRound(SlotSession& session, ScratchRoundReport& report);
    // "scratch: prize 6, credit +150,000 scratch card, cards 1 → 0" (a losing card: "no win").
    static std::string describe(const ScratchRoundReport::Card& card);
};
