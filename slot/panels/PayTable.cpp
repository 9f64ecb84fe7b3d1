/*
 * Builds the pay table as a row of equally wide pages side by side under a clipping window, and
 * slides the whole row to bring one page into view. init loads the sheet, creates the frame,
 * arrows and markers, fills each page once through initPage and ends with showPage. Arrows and
 * swipes both lead to showPage, which alone sets the marker, title and page positions for
 * currentPage. The page contents come from the controller's rules at build time; without rules
 * only the first two pages exist. onExit releases the sheet again, so each new window has to load
 * it in init.
 */
#include "slot/panels/PayTable.h"

#include <cstdio>

#include "catalogue/Globals.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/ClippingNode.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/GameControllerView.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/VorskDistribution.h"
#include "slot/panels/PayTableRules.h"
#include "slot/reels/SymbolFrames.h"

using namespace engine;

namespace {

constexpr const char* kTextFont = "fonts/arial-black.ttf";

// Looks the name up among the loaded sprite frames, so the sheet that holds it must be loaded
// first.
Sprite* frameSprite(const char* name) { return Sprite::createWithSpriteFrameName(name); }

// A sprite that runs the rays animation for ever when the animation is known.
Sprite* raysSprite(float scale) {
    Sprite* rays = frameSprite("raysIAP_1.png");
    rays->setScale(scale);
    // Without the animation the rays are still shown, standing on their first picture.
    if (Animation* animation = AnimationCache::getInstance()->getAnimation("LizardBodyAnim"))
        rays->runAction(RepeatForever::create(Animate::create(animation)));
    return rays;
}

// The result is null without a controller or before its rules are loaded, and each caller has to
// handle that. The controller keeps ownership, so the pointer is fetched anew for each use and not
// stored.
const vorsk_distribution* machineRules(const GameControllerView* controller) {
    return controller && controller->distribution ? controller->distribution.get() : nullptr;
}

}  // namespace

PayTable* PayTable::createTable(GameControllerView* controller) { return createObject<PayTable>(controller); }

bool PayTable::init(GameControllerView* owner) {
    if (!Layer::init()) return false;
    controller = owner;
    // Many pieces inside the glow and the pages have scale 0.67; multiplied by s they come out at
    // 0.5 x fScaleN on the screen.
    const float s = fScaleN * 0.5f / 0.67f;
    const Size w = winSize;
    const Vec2 centre(w.width / 2, w.height / 2);

    // 1. Touches, one by one and swallowed; the sheet.
    setTouchMode(TouchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    // Must come before the first frameSprite call below, which finds its picture by name.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("pay_table.plist", "pay_table.png");

    // 2. The dark backdrop.
    Sprite* dark = Sprite::create("temno.png", Rect(0, 0, w.width, w.height));
    dark->setPosition(centre);
    addChild(dark);

    // 3. The glow, which carries the title, the menu and the page markers.
    glow = frameSprite("Paytables_glow.png");
    glow->setPosition(centre);
    glow->setScale(s);
    glow->runAction(RepeatForever::create(Sequence::create(FadeTo::create(0.8f, 150), FadeTo::create(0.7f, 255), nullptr)));
    // Order 2 keeps the glow, and with it the title, arrows and markers, above the window and the
    // pages, which are added at the default order.
    addChild(glow, 2);
    const Size g = glow->getContentSize();

    // 4. The window.
    Sprite* window = frameSprite("Paytables_window.png");
    window->setPosition(centre);
    window->setScale(s);
    addChild(window);

    // 5. The clipped page container.
    Sprite* stencil = frameSprite("Paytables_window.png");
    const Size ws = stencil->getContentSize();
    // Slightly smaller than the window picture, so that sliding pages disappear just inside its
    // edge instead of over it.
    stencil->setScale(0.95f);
    stencil->setPosition(ws.width / 2, ws.height / 2);
    clip = ClippingNode::create(stencil);
    clip->setContentSize(ws);
    clip->setAnchorPoint(Vec2(0.5f, 0.5f));
    clip->setPosition(centre);
    clip->setScale(s);
    addChild(clip);
    container = Node::create();
    container->setContentSize(ws);
    // With its anchor in the corner, page i starts at x = i x width, and only the page standing at
    // x = 0 is inside the stencil.
    container->setAnchorPoint(Vec2::ZERO);
    container->setPosition(Vec2::ZERO);
    clip->addChild(container, 1);

    // 6. The title.
    titleLabel = Label::createWithBMFont("fonts/Gold_1.fnt", "GAME RULES", TextHAlignment::CENTER);
    titleLabel->setScale(0.4f);
    titleLabel->setPosition(0.5f * g.width, 0.92f * g.height);
    glow->addChild(titleLabel);

    // 7. The pages.
    const vorsk_distribution* rules = machineRules(controller);
    // Without rules there are no lines to draw, which leaves the rules page and the payouts page.
    pageCount = rules ? panels::payTablePageCount(rules->line_patterns) : 2;
    const float n = static_cast<float>(pageCount);

    // 8, 9. Arrows and the close area in one menu.
    auto arrow = [this](bool left) {
        Sprite* normal = frameSprite("Paytables_01_arrow.png");
        Sprite* selected = frameSprite("Paytables_01_arrow.png");
        normal->setFlippedX(left);
        selected->setFlippedX(left);
        selected->setOpacity(150);
        auto* item = MenuItemSprite::create(normal, selected, [this](Ref* sender) { onClickMenu(sender); });
        // The tag is the page step that onClickMenu hands to nextPage.
        item->setTag(left ? -1 : 1);
        item->setScale(0.67f);
        return item;
    };
    leftArrow = arrow(true);
    // The arrows move apart with the page count so that they stay outside the markers. With 5
    // pages they stand at 0.35 and 0.65 of the glow's width, and the markers run from 0.42 to
    // 0.58.
    leftArrow->setPosition((1 - n * 0.06f) * 0.5f * g.width, 0.08f * g.height);
    rightArrow = arrow(false);
    rightArrow->setPosition((1 + n * 0.06f) * 0.5f * g.width, 0.08f * g.height);
    Sprite* closeArea = Sprite::create("guest.png");
    // Invisible, but its size still gives the close item its touch area.
    closeArea->setOpacity(0);
    closeItem = MenuItemSprite::create(closeArea, nullptr, [this](Ref* sender) { onClose(sender); });
    closeItem->setPosition(0.95f * g.width, 0.93f * g.height);
    Menu* menu = Menu::create(closeItem, leftArrow, rightArrow, nullptr);
    menu->setPosition(Vec2::ZERO);
    glow->addChild(menu);

    // 10. Markers and page layers.
    for (int i = 0; i < pageCount; ++i) {
        const Vec2 at(((1 - (n - 1) * 0.04f) * 0.5f + static_cast<float>(i) * 0.04f) * g.width, 0.08f * g.height);
        Sprite* marker = frameSprite("Paytables_01_object_01.png");
        marker->setScale(0.67f);
        marker->setPosition(at);
        glow->addChild(marker);
        // Lies exactly over the plain marker; showPage makes it visible for the current page only.
        Sprite* active = frameSprite("Paytables_01_object_02.png");
        active->setScale(0.67f);
        active->setPosition(at);
        glow->addChild(active);
        activeMarkers.push_back(active);

        Node* page = Node::create();
        page->setContentSize(ws);
        page->setAnchorPoint(Vec2::ZERO);
        page->setPosition(static_cast<float>(i) * ws.width, 0);
        container->addChild(page);
        pages.push_back(page);
        // The page has to be in pages already, because initPage refuses an index outside that
        // list.
        initPage(i);
    }

    // 11. The first page.
    showPage(0);
    return true;
}

void PayTable::onEnter() {
    Layer::onEnter();
    setSwallowsTouches(true);
}

void PayTable::onExit() {
    Layer::onExit();
    // Asks for the live screen instead of using the controller member, and accepts that there may
    // be none.
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->enableAllButtons();
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("pay_table.plist");
    TextureCache::getInstance()->removeTextureForKey("pay_table.png");
}

void PayTable::initPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size())) return;
    Node* page = pages[static_cast<size_t>(index)];
    if (index == 0) initRulesPage(page);
    else if (index == 1) initPayoutsPage(page);
    else initPaylinesPage(page, index - 2);
}

void PayTable::initRulesPage(Node* page) {
    const Size p = page->getContentSize();
    const float sc = playlinesCount == 3 ? 1.5f : 1.85f;
    // Measured inside a panel of scale 0.67: on a page 1000 wide the text wraps at 380 units,
    // which cover about 255 of the page. The height of 0 leaves the number of text lines open.
    const float textWidth = static_cast<float>(static_cast<int>(p.width * 0.38f));
    // Builds one rule block: a panel with rays and symbol at its left and the text at its right.
    // All three are children of the panel, so they follow its position and scale.
    auto block = [&](const Vec2& at, int symbol, float size, const std::string& text) {
        Sprite* panel = frameSprite("Paytables_01_die.png");
        panel->setScale(0.67f);
        panel->setPosition(at);
        page->addChild(panel);
        const Size ps = panel->getContentSize();
        Sprite* rays = raysSprite(2.0f);
        rays->setPosition(0.2f * ps.width, 0.5f * ps.height);
        panel->addChild(rays);
        Sprite* image = Sprite::createWithSpriteFrameName(symbolFrameName(symbol));
        image->setScale(sc);
        image->setPosition(0.2f * ps.width, 0.5f * ps.height);
        panel->addChild(image);
        Label* label = Label::createWithTTF(text, kTextFont, size, Size(textWidth, 0), TextHAlignment::CENTER);
        label->setPosition(0.7f * ps.width, 0.5f * ps.height);
        panel->addChild(label);
    };
    block(Vec2(0.27f * p.width, 0.7f * p.height), 10, 32, panels::freeSpinsRuleText(specialSymbolMode));
    block(Vec2(0.27f * p.width, 0.3f * p.height), 9, 30, panels::wildRuleText(payType));
    block(Vec2(0.73f * p.width, 0.7f * p.height), 11, 32, panels::bonusRuleText(specialSymbolMode));
    const vorsk_distribution* rules = machineRules(controller);
    // The fourth corner stays empty on a machine without a jackpot. The other three blocks need no
    // rules and are always built.
    if (rules && rules->hasJackpot()) block(Vec2(0.73f * p.width, 0.3f * p.height), 12, 32, panels::kJackpotRuleText);
}

void PayTable::initPayoutsPage(Node* page) {
    const Size p = page->getContentSize();
    for (int r = 0; r < 3; ++r) {
        Sprite* die = frameSprite("Paytables_02_die.png");
        die->setScale(0.67f);
        die->setPosition(0.498f * p.width, (0.75f - static_cast<float>(r) * 0.25f) * p.height);
        page->addChild(die);
    }
    // Checked after the row panels are placed, so a page without rules still shows its three empty
    // rows.
    const vorsk_distribution* rules = machineRules(controller);
    if (!rules) return;
    static const float columnX[3] = {0.14f, 0.44f, 0.75f};
    const std::vector<int> order = panels::symbolPayoutOrder(rules->payouts);
    for (size_t k = 0; k < order.size(); ++k) {
        const int symbol = order[k];
        // Fills the page row by row, three symbols to a row: k = 4 gives column 1 and row 1, at
        // 0.44 of the width and 0.5 of the height. The three rows have room for k from 0 to 8.
        const Vec2 at(columnX[k % 3] * p.width, (0.75f - static_cast<float>(k / 3) * 0.25f) * p.height);
        Sprite* rays = raysSprite(1.34f);
        rays->setPosition(at);
        page->addChild(rays);
        Sprite* image = Sprite::createWithSpriteFrameName(symbolFrameName(symbol));
        image->setScale(1.005f);
        image->setPosition(at);
        page->addChild(image);
        Label* text = Label::createWithTTF(panels::symbolPayoutText(rules->payouts, symbol), kTextFont, 22);
        // Anchored at its left edge, so payout texts of different lengths start at the same
        // distance from their symbol.
        text->setAnchorPoint(Vec2(0.0f, 0.5f));
        text->setAlignment(TextHAlignment::LEFT);
        text->setColor(Color3B::YELLOW);
        text->setPosition(at.x + 0.115f * p.width, at.y);
        page->addChild(text);
    }
}

void PayTable::initPaylinesPage(Node* page, int index) {
    const vorsk_distribution* rules = machineRules(controller);
    if (!rules) return;
    const Size p = page->getContentSize();
    const std::vector<std::string> patterns = panels::allLinePatterns(rules->line_patterns);
    const char* gridName = playlinesCount == 3 ? "payline_empty_3.png" : "payline_empty.png";
    for (int e = 0; e < panels::kPaylinesPerPage; ++e) {
        const size_t line = static_cast<size_t>(index) * panels::kPaylinesPerPage + static_cast<size_t>(e);
        // The last page may be only partly filled.
        if (line >= patterns.size()) break;
        const float column = static_cast<float>(e % 4), row = static_cast<float>(e / 4);
        const float x = (column * 0.2f + 0.2f) * p.width;
        char name[32];
        std::snprintf(name, sizeof name, "LINE %d", static_cast<int>(line) + 1);
        Label* label = Label::createWithTTF(name, kTextFont, 24);
        label->setAnchorPoint(Vec2(0.0f, 0.5f));
        label->setPosition(x, (0.895f - row * 0.2f) * p.height);
        page->addChild(label);

        Sprite* grid = frameSprite(gridName);
        grid->setScale(0.67f);
        grid->setPosition(x, (0.8f - row * 0.2f) * p.height);
        page->addChild(grid);
        const Size gs = grid->getContentSize();
        const std::vector<int> rows = panels::patternRows(patterns[line]);
        for (int r = 0; r < 5; ++r) {
            // Rows count from 1 at the top, and 0 or less marks no cell on this reel. The loop
            // reads five entries, so patternRows must supply at least that many.
            const int d = rows[static_cast<size_t>(r)];
            if (d <= 0) continue;
            Sprite* cell = frameSprite("payline_cell_active.png");
            cell->setAnchorPoint(Vec2(0.0f, 1.0f));
            // The cell hangs from its top left corner: d = 1 touches the grid's top edge, and d =
            // 3 starts half the grid's height lower.
            cell->setPosition(static_cast<float>(r) * gs.width / 5, gs.height - static_cast<float>(d - 1) * gs.height * 0.25f);
            grid->addChild(cell);
        }
    }
}

// Makes a page current and slides the row to it. It also serves to return the row to the same page
// after a short drag, since the move is worked out from where the pages stand now.
void PayTable::showPage(int page) {
    for (Sprite* marker : activeMarkers) marker->setVisible(false);
    // Brings any number into range, negative ones included: with 5 pages, -1 becomes 4 and 5
    // becomes 0. The test for a positive count avoids a remainder by zero.
    page = pageCount > 0 ? ((page % pageCount) + pageCount) % pageCount : 0;
    currentPage = page;
    if (page < static_cast<int>(activeMarkers.size())) activeMarkers[static_cast<size_t>(page)]->setVisible(true);
    if (titleLabel) titleLabel->setString(panels::payTableTitle(page, payLinesMode));

    if (!pages.empty() && container) {
        const float cw = container->getContentSize().width;
        // A move still running stops where it is; the new one starts from there.
        for (Node* layer : pages) layer->stopAllActions();
        const float x0 = pages.front()->getPositionX();
        // The first page's position tells how far the row has moved, and one shared step keeps the
        // pages' spacing. For page 2 of width 800 with the first page at -730, the step is -1600 +
        // 730 = -870.
        const Vec2 delta(-static_cast<float>(page) * cw - x0, 0);
        for (Node* layer : pages) layer->runAction(EaseSineInOut::create(MoveBy::create(0.5f, delta)));
    }

    // Touches stay off for 0.5 s, the length of the slide, so that a drag cannot shift pages while
    // they move. A drag in progress is dropped as well.
    setTouchEnabled(false);
    dragging = false;
    scheduleOnce([this](float) { setTouchEnabled(true); }, 0.5f, "payTableTouchesBack");
}

void PayTable::nextPage(int delta) {
    currentPage = panels::wrapPage(currentPage, delta, pageCount);
    showPage(currentPage);
}

void PayTable::onClickMenu(Ref* sender) {
    auto* node = dynamic_cast<Node*>(sender);
    if (node) nextPage(node->getTag());
}

// Leaving the scene runs onExit, which gives the buttons back. The window may be destroyed by this
// call, so nothing may follow it.
void PayTable::onClose(Ref*) { removeFromParentAndCleanup(true); }

bool PayTable::onTouchBegan(Touch* touch, Event* event) {
    onTouchesBegan({touch}, event);
    // Claims every touch, also one outside the drag area, so that none reaches the slot screen
    // below.
    return true;
}

void PayTable::onTouchMoved(Touch* touch, Event* event) { onTouchesMoved({touch}, event); }

void PayTable::onTouchEnded(Touch* touch, Event* event) { onTouchesEnded({touch}, event); }

void PayTable::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !glow) return;
    const Vec2 point = touches.front()->getLocation();
    touchStart = lastTouch = point;
    const Rect box = glow->getBoundingBox();
    // Leaves out the border with the arrows, markers, title and close area. In a box of 1000 x 600
    // at the origin a drag can begin at x from 50 to 950 and y from 60 to 540.
    const Rect inner(box.origin.x + box.size.width * 0.05f, box.origin.y + box.size.height * 0.1f, box.size.width * 0.9f,
                     box.size.height * 0.8f);
    // The glow's box is in this layer's coordinates, so the touch point is converted before the
    // test, while the stored points stay unconverted.
    dragging = inner.containsPoint(convertToNodeSpace(point));
}

void PayTable::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !dragging) return;
    const Vec2 point = touches.front()->getLocation();
    const float dx = point.x - lastTouch.x;
    // Every page gets the same shift since the last event, which keeps them side by side. There is
    // no stop at the ends; showPage brings the row back on release.
    for (Node* layer : pages) layer->setPositionX(layer->getPositionX() + dx);
    lastTouch = point;
}

void PayTable::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !dragging) return;
    dragging = false;
    const Vec2 point = touches.front()->getLocation();
    // Measured from the start of the touch, not from the last move. With pages 800 wide, more than
    // 160 to the right shows the previous page and more than 160 to the left the next.
    const float dx = point.x - touchStart.x;
    const float cw = container ? container->getContentSize().width : 0.0f;
    // A swipe does not go past the first or last page. In that case, as after a short drag or a
    // tap, showPage slides back to the current one.
    if (dx > cw / 5 && currentPage > 0) nextPage(-1);
    else if (dx < -cw / 5 && currentPage < pageCount - 1) nextPage(1);
    else showPage(currentPage);
}
