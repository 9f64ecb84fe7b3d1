#pragma once
// The lobby's rewarded-video button with its notices, and the rules of the lobby's video reward.
//
// The reward grows with the player's level (getVideoReward); the video stays locked for a player
// who has paid, until a first video has been shown (isLocked).
// Until the notice layer itself is built it closes on its first frame (ClosingPopupLayer):
// nothing is shown and no video is asked for.
#include "catalogue/ClosingPopupLayer.h"
#include "state/NetworkLayer.h"

namespace engine {
class MenuItem;
class Ref;
}  // namespace engine

class VideoLayer : public ClosingPopupLayer, public NetworkLayer {
public:
    // kind 0: the reward has just become available; 1: it has just grown.
    static VideoLayer* createVideoLayer(int kind);
    using ClosingPopupLayer::init;
    bool init(int kind);

    // The video button: the layer goes and the lobby asks for the video.
    void onVideoClick(engine::Ref* sender);

    // The reward in credits at a 0-based level.
    static double getVideoReward(int level);
    // Whether the video is locked at a level (reads GameData::videoShownTimes and
    // GameData::totalMoneySpent; not locked without a record).
    static bool isLocked(int level);

    int kind = 0;
    engine::MenuItem* videoButton = nullptr;
};
