#pragma once
// A machine icon of the lobby's strip: the location's character picture, its lock, and the small
// menu it opens while it stands in the middle of the window (the play item, the banner under the
// icon with the machine's side feature and, in the high-roller room, the quest flag).
//
// The lobby creates the icons, lays them out and decides when each opens or closes its menu
// (setActive, setInActive) and when a locked one unlocks (setStatus with 0). Every frame an icon
// whose machine has a running jackpot advances the three tiers of that machine and shows them on
// its banner, or counts the river challenge down.
//
// Positions are in the icon's own coordinates, w x h being its picture's size. The child
// pointers are not owning; each is cleared when its child goes.
#include "catalogue/ActionDelegate.h"
#include "engine/Sprite.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class MenuItemSprite;
class Ref;
}  // namespace engine

enum CharacterStatus : int {
    kCharacterUnlocked = 0,
    kCharacterLocked = 2,
};

class Character : public engine::Sprite, public ActionDelegate {
public:
    // The play item's, the fire's and the banner's animations run this long before the closing
    // steps remove the play item (0.6 s) and the banner (0.7 s).
    static constexpr float kPlayItemCloseSeconds = 0.6f;
    static constexpr float kBannerCloseSeconds = 0.7f;

    static Character* createCharacter(int status, int row, int unlockLevel);
    using engine::Sprite::init;
    virtual bool init(int status, int row, int unlockLevel);

    int getStatus() const { return status; }
    int getKind() const { return kind; }
    void setKind(int k) { kind = k; }
    // 0 also takes the lock away.
    void setStatus(int s);

    // Opens / closes the menu; either also switches the unlock item on / off.
    void setActive();
    void setInActive();
    // The menu in front of (1) or behind (-1) the picture.
    void showMenu();
    void hideMenu();
    // The last steps of closing.
    void removeMenu();
    void removeSnake();
    // Switches the icon's menus (unlock item, play item, quest flag) on or off.
    void setMenusEnabled(bool enabled);

    // The play item, the unlock item and the quest flag.
    void onCasualClick(engine::Ref* item);
    void unlockCharacter(engine::Ref* item);
    void onSymbolTap(engine::Ref* item);

    // The achievements popup reports its closing.
    void onAction(engine::Ref* sender, int code, void* data) override;

    void update(float dt) override;

    engine::MenuItemSprite* playItem = nullptr;
    engine::MenuItemSprite* unlockItem = nullptr;
    engine::MenuItemSprite* questFlagItem = nullptr;
    engine::Label* questTitleLabel = nullptr;
    engine::Label* questCountLabel = nullptr;
    engine::Sprite* lockPad = nullptr;
    engine::Label* lockLabel = nullptr;
    engine::Menu* menu = nullptr;
    bool menuShown = false;
    engine::Sprite* snake = nullptr;
    engine::Label* valueLabel = nullptr;
    engine::Label* miniLabel = nullptr;
    engine::Label* megaLabel = nullptr;
    int status = kCharacterUnlocked;
    int kind = 0;
    int unlockLevel = 0;
    int savedLocationIndex = 0;

protected:
    // The lock decoration of a locked icon.
    void adjustChildPosition();
    // The banner's feature badge and its labels.
    void addFeatureBadge();
    // The character picture of the row: the app's resources, else the zip of its world; a
    // placeholder when neither has it.
    void loadPicture();
    // The game-state row of the machine's jackpots, when it has a record.
    bool jackpotRunning() const;

private:
    engine::Menu* unlockMenu = nullptr;
    engine::Sprite* fires[2] = {nullptr, nullptr};
};
