#pragma once
// The lobby's rewarded-video button with its notices, and the rules of the lobby's video reward.
//
// The layer shows the video button with the current reward in the top bar's corner over a dark
// backdrop, with the notice of its kind: 0 the video has just become available ("unlocked"), 1 its
// reward has just grown ("increase", with the new reward). A touch on the backdrop removes the
// layer; the button removes it and hands over to the lobby, which plays the video and pays the
// reward. The lobby's once-a-second video check decides when and which kind (WorldLayer::checkVideo).
//
// The reward grows with the player's level (getVideoReward); the video stays locked for a player
// who has paid, until a first video has been shown (isLocked).
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class MenuItemSprite;
class Ref;
class Sprite;
}  // namespace engine

class VideoLayer : public engine::Layer, private NetworkLayer {
public:
    // kind 0: the reward has just become available; 1: it has just grown.
    static VideoLayer* createVideoLayer(int kind);
    using engine::Layer::init;
    bool init(int kind);

    // The video button: the layer goes and the lobby asks for the video.
    void onVideoClick(engine::Ref* sender);

    // The reward in credits at a 0-based level.
    static double getVideoReward(int level);
    // Whether the video is locked at a level (reads GameData::videoShownTimes and
    // GameData::totalMoneySpent; not locked without a record).
    static bool isLocked(int level);

    int kind = 0;
    engine::MenuItemSprite* videoButton = nullptr;
    // The notice of the kind (null for another kind).
    engine::Sprite* notice = nullptr;
};
