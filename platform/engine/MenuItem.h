#pragma once
// Menu items: a tap callback (with the item as sender), enabled and selected states, and an
// optional held-press callback that the menu fires once when a touch on the item has been held
// for more than kHeldPressDuration seconds; a touch whose held-press callback fired does not also
// tap the item when it ends.
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"

namespace engine {

class Label;
class Sprite;
class SpriteFrame;

using MenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    static constexpr double kHeldPressDuration = 1.0;

    static MenuItem* create(const MenuCallback& callback = nullptr);
    bool initWithCallback(const MenuCallback& callback);

    // The item's rectangle in its parent's space (its bounding box).
    Rect rect() const { return getBoundingBox(); }
    // Calls the tap callback when the item is enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    void setCallback(const MenuCallback& callback) { _callback = callback; }
    bool hasCallback() const { return static_cast<bool>(_callback); }

    void setHeldPressCallback(const MenuCallback& callback) { _heldPressCallback = callback; }
    bool hasHeldPressCallback() const { return static_cast<bool>(_heldPressCallback); }
    // Calls the held-press callback when the item is enabled.
    virtual void activateHeldPress();

protected:
    MenuCallback _callback;
    MenuCallback _heldPressCallback;
    bool _selected = false;
    bool _enabled = true;
};

// A label as the item; it grows by 1.2 while selected and turns the disabled colour when disabled.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, const MenuCallback& callback = nullptr);
    bool initWithLabel(Node* label, const MenuCallback& callback);
    ~MenuItemLabel() override;

    Node* getLabel() const { return _label; }
    void setLabel(Node* label);
    // Sets the text of a Label item and resizes the item to it.
    void setString(const std::string& text);
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }
    const Color3B& getDisabledColor() const { return _disabledColor; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    Node* _label = nullptr;  // a child; also retained
    float _originalScale = 1;
    Color3B _colorBackup = Color3B::WHITE;
    Color3B _disabledColor = Color3B(126, 126, 126);
};

// Normal, selected and disabled images (any nodes, usually sprites); shows the one of its state.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback = nullptr);
    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    Node* getNormalImage() const { return _normal; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabled; }
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    void updateImagesVisibility();
    void replaceImage(Node*& slot, Node* image, int tag);
    Node* _normal = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabled = nullptr;
};

// Images from files (through the texture cache) or frames.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback = nullptr);
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);
    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);
};

// Several items shown one at a time; activating it moves to the next, then calls back.
class MenuItemToggle : public MenuItem {
public:
    template <typename... Items>
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, Items... items) {
        std::vector<MenuItem*> list;
        (add(list, items), ...);
        return createWithCallback(callback, list);
    }
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    static MenuItemToggle* create(MenuItem* item);
    bool initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return _subItems; }
    unsigned int getSelectedIndex() const { return _selectedIndex; }
    void setSelectedIndex(unsigned int index);
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    static void add(std::vector<MenuItem*>& list, MenuItem* item) { if (item) list.push_back(item); }
    static void add(std::vector<MenuItem*>&, std::nullptr_t) {}
    std::vector<MenuItem*> _subItems;  // retained
    unsigned int _selectedIndex = 0;
};

}  // namespace engine
