#include "lucky/BetOfFaithLayer.h"

int BetOfFaithLayer::getBetCredit(int) { return 0; }
float BetOfFaithLayer::getBetProbabily(int) { return 0.0f; }
void BetOfFaithLayer::onProgressUpdate(LuckyChallenge*, int, bool) {}
void BetOfFaithLayer::betGameResultHandler(double) {}
