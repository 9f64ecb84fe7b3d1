#pragma once
// A menu: a layer whose children are menu items. It takes a touch that starts on an enabled,
// visible item (the topmost one), shows that item selected while the finger is on it, and taps it
// when the touch ends on it; the touch is swallowed, so nothing below sees it. Items with a
// held-press callback get it once the touch has stayed on them for more than
// MenuItem::kHeldPressDuration seconds of game time (the tap is then skipped). A menu ignores
// touches while it, or any of its ancestors, is invisible or while it is disabled.
//
// Like layers, a menu covers the window; by default it stands at the window's centre, so an item
// at (0, 0) is centred. Menus made "at (0, 0)" place their items in the parent's coordinates.
#include <vector>

#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Vector.h"

namespace engine {

class Menu : public Layer {
public:
    static constexpr float kDefaultPadding = 5;

    static Menu* create();
    // Items and a trailing nullptr (optional).
    template <typename... Items>
    static Menu* create(MenuItem* first, Items... rest) {
        std::vector<MenuItem*> list;
        add(list, first);
        (add(list, rest), ...);
        return createWithArray(list);
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithArray(const Vector<MenuItem*>& items) { return createWithArray(items.data()); }
    static Menu* createWithItem(MenuItem* item);
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;

    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    // The item a touch is on, or nullptr.
    MenuItem* getItemForTouch(const Touch* touch) const;
    MenuItem* getItemAtPoint(const Vec2& worldPoint) const;
    MenuItem* getSelectedItem() const { return _selectedItem; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;

    void removeChild(Node* child, bool cleanup = true) override;

private:
    static void add(std::vector<MenuItem*>& list, MenuItem* item) { if (item) list.push_back(item); }
    static void add(std::vector<MenuItem*>&, std::nullptr_t) {}
    void select(MenuItem* item);
    void clearSelection();
    void startHeldTimer();
    void stopHeldTimer();

    enum class State { WAITING, TRACKING };
    State _state = State::WAITING;
    bool _enabled = true;
    MenuItem* _selectedItem = nullptr;  // retained while tracking
    double _heldTime = 0;
    bool _heldFired = false;
};

}  // namespace engine
