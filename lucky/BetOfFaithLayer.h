#pragma once
// The ticket game's hooks that the lucky challenge calls in its ticket-game mode
// (kLuckyBetOfFaith). The ticket game itself is not built yet; while none is open the hooks
// return 0 or do nothing, as they do whenever the ticket game is closed.
class LuckyChallenge;

class BetOfFaithLayer {
public:
    // The reward of the ladder step reached with the win of round a + 1 (a in 0..15); 0 while no
    // ticket game is open.
    static int getBetCredit(int a);
    // The lose probability of the next ladder step; 0 while no ticket game is open.
    static float getBetProbabily(int a);
    // A pick of round a + 1 was revealed.
    static void onProgressUpdate(LuckyChallenge* challenge, int a, bool won);
    // The run has ended with the prize.
    static void betGameResultHandler(double sum);
};
