#include "lobby/VideoLayer.h"

#include "lobby/LobbyRules.h"
#include "state/GameData.h"

VideoLayer* VideoLayer::createVideoLayer(int kind) { return engine::createObject<VideoLayer>(kind); }

bool VideoLayer::init(int k) {
    if (!ClosingPopupLayer::init()) return false;
    kind = k;
    return true;
}

void VideoLayer::onVideoClick(engine::Ref*) { close(); }

double VideoLayer::getVideoReward(int level) { return videoRewardForLevel(level); }

bool VideoLayer::isLocked(int level) {
    if (!_cData) return false;
    return videoLockedFor(level, _cData->videoShownTimes, _cData->totalMoneySpent);
}
