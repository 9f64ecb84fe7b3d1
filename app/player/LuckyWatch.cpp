#include "app/player/LuckyWatch.h"

#include "app/player/PlayerTaps.h"
#include "catalogue/Helpers.h"
#include "lucky/LuckyChallenge.h"

LuckyWatch::LuckyWatch() = default;
LuckyWatch::~LuckyWatch() = default;

void LuckyWatch::observe() {
    if (_challenge) {
        // A lost pick is settled at once; a won one once its award has counted the round.
        if (_open && (!_pick.won || _challenge->round > _pick.round || !_challenge->isPicking() ||
                      _challenge->hasEnded())) {
            _pick.prize = _challenge->sum;
            _open = false;
            if (onPick) onPick(_pick);
        }
        // Followed until it has handed its result over, or has left without (with its screen).
        if (_challenge->hasEnded() || !_challenge->getParent()) {
            _challenge.reset();
            _open = false;
        }
    }
    if (!_challenge) {
        LuckyChallenge* open = luckyChallengeOnSlotScreen();
        if (!open) return;
        _challenge = open;
        _wasPicking = false;
    }
    // A pick begins with the tap: the challenge turns to picking.
    const bool picking = _challenge->isPicking();
    const bool began = picking && !_wasPicking;
    _wasPicking = picking;
    if (!_open && began && !_challenge->isEnding()) {
        _open = true;
        _pick = LuckyPickReport{};
        _pick.round = _challenge->round;
        _pick.right = !_challenge->pickedLeft;
        _pick.won = _challenge->pickWon;
    }
}

std::string LuckyWatch::describe(const LuckyPickReport& pick) {
    return "lucky round " + std::to_string(pick.round) + ": " + (pick.right ? "right" : "left") + ", " +
           (pick.won ? "won" : "lost") + ", prize " + numberWithCommas(pick.prize);
}
