#pragma once
// The friend zone: the popup in which the player sends free gifts to friends (send mode) and
// collects the gifts friends sent (receive mode). It asks the game server for the friends or the
// waiting gifts, lists one cell per friend or gift (GiftSendCell, GiftReceiveCell) in a masked list
// that drags vertically from four cells on, keeps a red badge of the waiting gifts on its gift
// icon and offers an invite button.
//
// The mode is the login origin (fbIndex) when the popup is built, kept for its life: 2 send,
// 3 receive from the lobby, 14 receive from the slot screen (no request: the lobby is not there);
// others build the popup without a list. Touches are off until an answer has been read.
//
// sharedFriendLayer() is the open friend zone, cleared when it leaves the stage; leaving also gives
// the slot screen (when there is one) its buttons back and cuts the zone's requests loose.
#include <rapidjson/document.h>

#include <vector>

#include "engine/Geometry.h"
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class Node;
class Ref;
class Sprite;
}  // namespace engine

class ZVMaskedSprite;

class FriendLayer : public engine::Layer, private NetworkLayer {
public:
    static FriendLayer* createLayer();
    bool init() override;
    ~FriendLayer() override;
    void onExit() override;

    // The newest friend zone while it is on the stage, else nullptr.
    static FriendLayer* sharedFriendLayer();

    // GET "checkGift?userId=<facebookId>", answered by on_checkGift_response.
    void checkGift();
    // GET "getFriendInfo?userId=<facebookId>", answered by on_getfriend_response.
    void getFriendInfo();
    void on_getfriend_response(engine::HttpClient* client, engine::HttpResponse* response) override;
    void on_checkGift_response(engine::HttpClient* client, engine::HttpResponse* response) override;

    // A gift was collected: the badge (and the lobby's) drops by one, and goes at 0.
    void decreaseCellCount();
    // Takes a collected receive cell out of the list and closes the gap at once.
    void claimGiftAction(engine::Node* cell);
    void inviteFriend(engine::Ref* sender);
    void closeAction(engine::Ref* sender);

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    int getMode() const { return mode; }
    // The waiting gifts the badge shows (0: no badge).
    int giftCount() const { return badgeCount; }
    size_t pendingRequests() const { return getNetworkRequests().size(); }

    static constexpr int kListTag = 100;
    static constexpr int kBadgeTag = 1;
    static constexpr int kModeSend = 2;
    static constexpr int kModeReceive = 3;
    static constexpr int kModeReceiveInMachine = 14;

    std::vector<engine::Node*> cells;  // top to bottom, each retained
    engine::Vec2 lastTouch;
    bool dragging = false;
    rapidjson::Document document;
    ZVMaskedSprite* listNode = nullptr;
    engine::Sprite* window = nullptr;
    engine::Sprite* giftIcon = nullptr;
    engine::Sprite* badge = nullptr;
    engine::Label* badgeLabel = nullptr;

private:
    // Adds the cell (scaled) to the list at the next slot.
    void appendCell(engine::Node* cell);
    void placeCells(float cellHeight);
    float listHeight() const;
    void showBadge(int count);
    // The hit test of a touch at a point of the layer's space.
    void touchCell(const engine::Vec2& point);

    int mode = 0;
    int badgeCount = 0;
    static FriendLayer* shared;
};
