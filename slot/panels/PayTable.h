#pragma once
// The pay-table window over the slot screen: a rules page with the special symbols, a page of
// symbol payouts and pages that draw every payline (16 a page), paged with arrows or a swipe.
// It reads the controller's loaded reel rules (GameControllerView::distribution), the play modes
// of the paylines and playlinesCount. The slot screen disables its buttons and adds it at z-order
// 301; when the window leaves, the live controller's buttons come back.
#include <vector>

#include "engine/Layer.h"

namespace engine {
class ClippingNode;
class Label;
class MenuItem;
class Sprite;
}  // namespace engine

class GameControllerView;

class PayTable : public engine::Layer {
public:
    static PayTable* createTable(GameControllerView* controller);
    using engine::Layer::init;
    bool init(GameControllerView* controller);
    void onEnter() override;
    void onExit() override;

    void initPage(int page);
    void showPage(int page);
    void nextPage(int delta);
    void onClickMenu(engine::Ref* sender);
    void onClose(engine::Ref* sender);

    // Swiping (the first touch).
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // The window takes its touches one by one and swallows them, so nothing below sees them.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    GameControllerView* controller = nullptr;
    int pageCount = 2;
    int currentPage = 0;
    engine::Label* titleLabel = nullptr;
    engine::Sprite* glow = nullptr;
    engine::ClippingNode* clip = nullptr;
    engine::Node* container = nullptr;
    std::vector<engine::Node*> pages;
    std::vector<engine::Sprite*> activeMarkers;
    engine::MenuItem* leftArrow = nullptr;
    engine::MenuItem* rightArrow = nullptr;
    engine::MenuItem* closeItem = nullptr;
    engine::Vec2 touchStart;
    engine::Vec2 lastTouch;
    bool dragging = false;

private:
    void initRulesPage(engine::Node* page);
    void initPayoutsPage(engine::Node* page);
    void initPaylinesPage(engine::Node* page, int index);
};
