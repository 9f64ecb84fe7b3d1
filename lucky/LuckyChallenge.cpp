#include "lucky/LuckyChallenge.h"

LuckyChallenge* LuckyChallenge::openLucky(double sum, lrHistoryType* history, engine::Node* parent, int mode) {
    LuckyChallenge* challenge = engine::createObject<LuckyChallenge>(sum, history, mode);
    if (challenge && parent) parent->addChild(challenge, 1000);
    return challenge;
}

bool LuckyChallenge::init(double s, lrHistoryType* h, int m) {
    if (!ClosingPopupLayer::init()) return false;
    sum = s;
    history = h;
    mode = m;
    return true;
}

void LuckyChallenge::addProgressBarValues() {}
