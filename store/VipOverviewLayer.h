#pragma once
// The VIP overview popup: the player's VIP tier and the progress of the VIP points towards the
// next one (a bar with the percentage, the two tiers' pictures and names, the points the next
// tier needs), how points are earned and what the tiers give. Its BENEFITS button switches to the
// benefits table (VipBenefitLayer), whose BACK button switches back; its close button closes it.
// The lobby's VIP info button opens it at z 101.
//
// It shows GameData::vipLevel (as a row of the VIP tables, 0..9) and GameData::vipPoint as they
// stand when it is built. At the top level, which has no next tier, the bar is full and reads
// "MAX", only the player's own tier is shown and there is no next-level line.
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
class ProgressTimer;
class Sprite;
}  // namespace engine

class VipOverviewLayer : public engine::Layer, public NetworkLayer {
public:
    static VipOverviewLayer* create();
    bool init() override;

    // The BENEFITS button: closes, then the benefits table opens on the same parent at z 100.
    void onBenefit(engine::Ref* sender);
    // The close button.
    void onClose(engine::Ref* sender);

    // The background; every element hangs on it.
    engine::Sprite* popup = nullptr;
    engine::ProgressTimer* progressBar = nullptr;
    engine::Label* percentLabel = nullptr;
    // The player's tier (left of the bar) and the next one (right of it; null at the top level).
    engine::Sprite* tierPicture = nullptr;
    engine::Sprite* nextTierPicture = nullptr;
    engine::Label* tierName = nullptr;
    engine::Label* nextTierName = nullptr;
    // "NEXT VIP LEVEL: ... POINTS"; null at the top level.
    engine::Label* nextLevelLabel = nullptr;
    engine::MenuItem* benefitsButton = nullptr;
    engine::MenuItem* closeButton = nullptr;
    // Its close animation has started (to close or to switch).
    bool closing = false;
};
