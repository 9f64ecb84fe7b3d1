#pragma once
// The VIP benefits table: the player's tier and points, and the ten tiers side by side in a
// horizontal scroller (five columns seen at a time), each with its picture, name, points and six
// benefit values; the player's column is framed. Its BACK button switches to the VIP overview
// (VipOverviewLayer), its close button closes it. It shows GameData::vipLevel (as a row of the
// VIP tables, 0..9) and GameData::vipPoint as they stand when it is built.
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class MenuItem;
class ScrollView;
class Sprite;
}  // namespace engine

class VipBenefitLayer : public engine::Layer, public NetworkLayer {
public:
    static constexpr float kViewWidth = 467;
    static constexpr float kViewHeight = 464;
    static constexpr int kColumnsSeen = 5;

    static VipBenefitLayer* create();
    bool init() override;

    // The BACK button: closes, then the overview opens on the same parent at z 100.
    void onBenefit(engine::Ref* sender);
    // The close button.
    void onClose(engine::Ref* sender);

    // The x of column k in the scroller's content.
    static float columnX(int k) { return kViewWidth / kColumnsSeen * (k + 0.5f); }

    // The background; every element hangs on it.
    engine::Sprite* popup = nullptr;
    engine::ScrollView* scroller = nullptr;
    // The frame around the player's column.
    engine::Sprite* playerFrame = nullptr;
    engine::MenuItem* backButton = nullptr;
    engine::MenuItem* closeButton = nullptr;
    // Its close animation has started (to close or to switch).
    bool closing = false;
};
