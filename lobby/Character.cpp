/*
 * Runs one machine icon, whose opening and closing are chains of timed actions. init stores the
 * row, loads the picture and puts the lock on a locked icon. setActive builds the play menu and
 * the banner when the play item is gone, then slides them in. setInActive slides them out, and the
 * last steps of its actions call removeMenu and removeSnake, which clear the pointers so that a
 * later opening builds anew. update changes jackpot values in the shared _cData and writes them to
 * whichever banner labels exist. A tap on the quest flag borrows the global locationIndex until
 * onAction gives it back.
 */
#include "lobby/Character.h"

#include <string>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/AchievementsLayer.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Texture2D.h"
#include "lobby/LobbyRules.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/WorldLayer.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/WeekdayEvents.h"

using namespace engine;

namespace {

constexpr const char* kPlaySound = "sound/map_playbutton.mp3";
constexpr const char* kUnlockSound = "sound/unlock-location.mp3";
constexpr int kAchievementsZOrder = 200;
constexpr int kAchievementsTag = 200;

// A point of the lobby in the node's coordinates (the lobby's own when there is one, else the
// window's).
Vec2 lobbyPointIn(const Node* node, const Vec2& lobbyPoint) {
    WorldLayer* lobby = WorldLayer::getInstance();
    const Vec2 world = lobby ? lobby->convertToWorldSpace(lobbyPoint) : lobbyPoint;
    return node->convertToNodeSpace(world);
}

// Taken from the bounding box, so a scaled bar counts at its drawn height. The result is 0 without
// a lobby or a bar, and the badge is then placed from the window's lower edge.
float lobbyBottomBarHeight() {
    WorldLayer* lobby = WorldLayer::getInstance();
    return lobby && lobby->bottomBar ? lobby->bottomBar->getBoundingBox().size.height : 0.0f;
}

Label* badgeLabel(const std::string& text, float size, Node* parent, const Vec2& position) {
    Label* label = Label::createWithTTF(text, kEbrimaBoldFont, size);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

// Whether the machine of a row shows an active jackpot (its status is 2).
bool jackpotActive(int row) { return _cData && row >= 0 && row < GameData::kLocationRows && _cData->jackpotStatus[row] == 2; }

}  // namespace

Character* Character::createCharacter(int status, int row, int unlockLevel) {
    return createObject<Character>(status, row, unlockLevel);
}

// The loaded sprite is only a source: the icon takes over its texture together with its rectangle,
// so a picture that fills just part of a texture is cut out correctly. Without a sprite or a
// texture the path itself goes to setTexture. A location id of 4 asks for picture 5.
void Character::loadPicture() {
    const std::string path = characterImagePath(locationIdAt(kind) + 1);
    Sprite* picture = WorldLoadSprite(path, kind, false);
    Texture2D* texture = picture ? picture->getTexture() : nullptr;
    if (texture) {
        setTexture(texture);
        setTextureRect(picture->getTextureRect());
    } else {
        setTexture(path);
    }
}

// The fields come first because loadPicture reads kind, and adjustChildPosition reads status and
// unlockLevel. The picture must be loaded before the lock is added, since the lock is placed by
// the content size.
bool Character::init(int s, int row, int level) {
    if (!Sprite::init()) return false;
    kind = row;
    status = s;
    unlockLevel = level;
    menuShown = false;
    loadPicture();
    scheduleUpdate();
    adjustChildPosition();
    return true;
}

// The VIP room gets only a gem and a text. It returns before the unlock item is made, so
// unlockItem, unlockMenu and menu stay null there, and the methods that use them test for that.
void Character::adjustChildPosition() {
    if (status == kCharacterUnlocked) return;
    const Size size = getContentSize();
    const int world = _cData ? _cData->worldMode : 0;
    if (world == kVipRoomWorld) {
        // The pictures count from 1: an unlockLevel of 2 shows gems_light/3.png, while the tier
        // name is looked up with the 2 itself.
        lockPad = Sprite::create(lobbyText("vip_benefits/gems_light/%d.png", unlockLevel + 1));
        lockPad->setPosition(Vec2(0.5f * size.width, 0.6f * size.height));
        lockPad->setScale(2.5f);
        addChild(lockPad);
        lockLabel = Label::createWithTTF(lobbyText("MUST BE %s TO UNLOCK", vipTierFor(unlockLevel).name), kArialBlackFont, 25);
        // The text is a child of the icon, so the pad's scale of 2.5 does not enlarge it. A text
        // 30 high has its centre 45 below the pad's centre.
        lockLabel->setPosition(Vec2(lockPad->getPositionX(),
                                    lockPad->getPositionY() - 1.5f * lockLabel->getContentSize().height));
        lockLabel->enableShadow(Color4B(0, 0, 0, 200), Size(3, -3));
        addChild(lockLabel);
        return;
    }
    lockPad = Sprite::create("hr/hr_level_pad.png");
    lockPad->setPosition(Vec2(0.5f * size.width, 0.6f * size.height));
    addChild(lockPad);
    lockLabel = Label::createWithTTF(world == kHrRoomWorld ? std::string("LOCKED") : lobbyText("LEVEL %d", unlockLevel),
                                     kArialBlackFont, 45);
    lockLabel->setTextColor(Color4B(34, 61, 213, 255));
    const Size pad = lockPad->getContentSize();
    lockLabel->setPosition(Vec2(pad.width / 2, pad.height / 2));
    // As a child of the pad the text shrinks with it: size 45 at scale 0.8 appears as 36.
    lockPad->addChild(lockLabel);
    lockPad->setScale(0.8f);

    Sprite* cover = WorldLoadSprite(characterImagePath(locationIdAt(kind) + 1), kind, false);
    if (!cover) cover = Sprite::create(characterImagePath(locationIdAt(kind) + 1));
    // An invisible copy of the picture gives the unlock item its size, so a tap on the locked
    // picture reaches unlockCharacter while the picture and the pad stay visible.
    cover->setOpacity(0);
    unlockItem = MenuItemSprite::create(cover, nullptr, [this](Ref* item) { unlockCharacter(item); });
    unlockItem->setPosition(Vec2(0.5f * size.width, 0.5f * size.height));
    unlockItem->setTag(kind);
    // Off until setActive, so that an icon whose menu is closed does not react to an unlock tap.
    unlockItem->setEnabled(false);
    unlockMenu = Menu::create(unlockItem, nullptr);
    unlockMenu->setPosition(Vec2::ZERO);
    addChild(unlockMenu);
    // menu stands for the unlock menu until setActive puts the play menu in its place. removeMenu
    // compares the two pointers so as not to remove this one.
    menu = unlockMenu;
}

// Values other than unlocked are just stored. Unlocking loads the picture again and removes the
// lock's children, clearing each pointer, so a second call finds nothing left to remove. The
// emptied unlockMenu stays a child of the icon.
void Character::setStatus(int s) {
    status = s;
    if (s != kCharacterUnlocked) return;
    loadPicture();
    // In the VIP room the lock's text stands beside the pad, on the icon; elsewhere it goes with the pad.
    if (lockLabel && lockLabel->getParent() == this) lockLabel->removeFromParent();
    lockLabel = nullptr;
    if (lockPad) lockPad->removeFromParent();
    lockPad = nullptr;
    if (unlockItem) unlockItem->removeFromParent();
    unlockItem = nullptr;
    if (menuShown) setActive();
}

// While the menu is open a further call does no more than enable the unlock item. setInActive
// clears menuShown at once, so a call during the closing gets past the test; if the play item
// still exists, the building is skipped and the opening moves start again.
void Character::setActive() {
    if (unlockItem) unlockItem->setEnabled(true);
    if (menuShown) return;
    menuShown = true;
    const Size size = getContentSize();
    const bool unlocked = _cData && kind >= 0 && kind < GameData::kLocationRows && _cData->locationUnlocked[kind];

    if (!playItem) {
        Sprite* play = Sprite::createWithSpriteFrameName("casual_1.png");
        // The loop runs on the picture inside the item. Stopping the item's own actions therefore
        // ends its movement but not this animation.
        play->runAction(cachedAnimationLoop("CasualAnim", 7.0f));
        playItem = MenuItemSprite::create(play, nullptr, [this](Ref* item) { onCasualClick(item); });
        playItem->setPosition(Vec2(0.5f * size.width, 0.6f * size.height));
        playItem->setTag(kind);
        playItem->setScale(0.8f);
        // A locked machine has the item too, only hidden, because the actions on it carry the
        // showMenu, hideMenu and removeMenu steps.
        playItem->setVisible(unlocked);
        menu = Menu::create(playItem, nullptr);
        menu->setPosition(Vec2::ZERO);
        addChild(menu, -1);

        snake = Sprite::create("world/snake.png");
        snake->setAnchorPoint(Vec2(0.5f, 0.0f));
        addChild(snake);
        // The snake must stand at its final place before addFeatureBadge runs, which converts a
        // lobby point into the snake's coordinates. It is moved below the icon for the slide
        // further down.
        snake->setPosition(lobbyPointIn(this, Vec2(winSize.width / 2, 0)));

        if (unlocked) {
            const Vec2 places[2] = {Vec2(73, 393), Vec2(458, 393)};
            for (int i = 0; i < 2; ++i) {
                fires[i] = Sprite::createWithSpriteFrameName("fire_1.png");
                fires[i]->setAnchorPoint(Vec2(0.5f, 0.0f));
                fires[i]->setPosition(places[i]);
                fires[i]->runAction(cachedAnimationLoop("FireAnim", 0));
                addChild(fires[i]);
            }
        }
        addFeatureBadge();
    }

    // A menu that is still closing opens again from where it stands.
    playItem->stopAllActions();
    // The item leaves to the left, showMenu brings the menu to the front at 0.3 s, and the item
    // comes back to the middle and dips by 5. That makes 0.3 + 0.1 + 0.2 + 0.1 + 0.1 = 0.8 s.
    // Stopping the old actions first also drops a pending removeMenu, which would otherwise take
    // the item out of the reopened menu.
    playItem->runAction(Sequence::create(
        MoveTo::create(0.3f, Vec2(-30, 0.4f * size.height)), CallFunc::create([this] { showMenu(); }),
        DelayTime::create(0.1f), MoveTo::create(0.2f, Vec2(0.5f * size.width, 0.6f * size.height)),
        MoveTo::create(0.1f, Vec2(0.5f * size.width, 0.6f * size.height - 5)),
        MoveTo::create(0.1f, Vec2(0.5f * size.width, 0.6f * size.height))));

    if (_cData && _cData->worldMode == kHrRoomWorld && !questFlagItem) {
        Sprite* flag = Sprite::create("hr/hr_quest_flag.png");
        questFlagItem = MenuItemSprite::create(flag, nullptr, [this](Ref* item) { onSymbolTap(item); });
        questFlagItem->setContentSize(flag->getContentSize());
        questFlagItem->setTag(kind);
        const Size flagSize = questFlagItem->getContentSize();
        // The count is read when the flag is built and then stays on both labels until the flag is
        // built again.
        const int done = AchievementsLayer::getAchievementDoneCount(kind);
        questTitleLabel = Label::createWithTTF(lobbyText("QUESTS\n%d/%d", done, kAchievementsPerMachine), kEbrimaBoldFont, 23);
        questTitleLabel->setAlignment(TextHAlignment::CENTER);
        questTitleLabel->setPosition(Vec2(0.5f * flagSize.width, 0.65f * flagSize.height));
        questFlagItem->addChild(questTitleLabel);
        questCountLabel = Label::createWithTTF(lobbyText("%d", done), kEbrimaBoldFont, 25);
        questCountLabel->setAlignment(TextHAlignment::CENTER);
        questCountLabel->setPosition(Vec2(0.5f * flagSize.width, 0.33f * flagSize.height));
        questFlagItem->addChild(questCountLabel);
        questFlagItem->setPosition(Vec2(0.5f * size.width, 0.78f * size.height));
        // As a child of the play menu the flag goes when that menu is removed, so removeMenu only
        // has to clear its pointers.
        menu->addChild(questFlagItem);
    }
    if (questFlagItem) {
        questFlagItem->stopAllActions();
        // FadeIn needs the flag to start transparent. It reaches the left edge after 0.3 s and
        // goes on brightening until 1 s.
        questFlagItem->setOpacity(0);
        questFlagItem->runAction(
            Spawn::create(MoveTo::create(0.3f, Vec2(0, 0.78f * size.height)), FadeIn::create(1.0f)));
    }

    if (snake) {
        // The target is worked out again for where the icon stands now. A snake 100 high starts at
        // y = -150, waits 0.2 s and rises for 0.5 s. Stopping its actions also cancels a
        // removeSnake left over from a closing.
        const Vec2 placed = lobbyPointIn(this, Vec2(winSize.width / 2, 0));
        snake->stopAllActions();
        snake->setPosition(Vec2(0.5f * size.width, -1.5f * snake->getContentSize().height));
        snake->runAction(Sequence::create(DelayTime::create(0.2f), MoveTo::create(0.5f, placed)));
    }
}

// Hangs one badge on the snake, chosen by the machine's side feature, so that removeSnake takes
// the badge and its labels along. The snake must already be in the icon and in place. Labels that
// a feature does not use stay null, and update tests each one.
void Character::addFeatureBadge() {
    const int row = kind;
    const Vec2 anchor = lobbyPointIn(snake, Vec2(winSize.width / 2, lobbyBottomBarHeight()));
    auto addBadge = [&](const std::string& file, const Vec2& anchorPoint, const Vec2& position) {
        Sprite* badge = Sprite::create(file);
        badge->setScale(0.9f);
        badge->setAnchorPoint(anchorPoint);
        badge->setPosition(position);
        snake->addChild(badge);
        return badge;
    };
    const Color4B dim(205, 205, 200, 255);
    const int feature = checkRiverState(row);
    switch (feature) {
        case kFeatureMysteryGift:
            addBadge("mgift/mg_lobby.png", Vec2(0.5f, 0.2f), anchor);
            break;
        case kFeatureWheel:
            addBadge(wheelDaySecondsLeft() > 0 ? "wheel/wh_lobby_frenzy.png" : "wheel/wh_lobby.png", Vec2(0.5f, 0.2f),
                     anchor);
            break;
        case kFeatureJackpotScratch: {
            Sprite* badge = addBadge(jackpotFrenzyMultiplier() == 3 ? "jackpot_scratch/jackpot_scratcher_lobby_frenzy.png"
                                                                    : "jackpot_scratch/jackpot_scratcher_lobby.png",
                                     Vec2(0.5f, 0.2f), anchor);
            valueLabel = badgeLabel("JACKPOT SCRATCHER", 50, badge, Vec2(330.5f, 153));
            valueLabel->setScaleX(0.7f);
            // The colour is chosen once, when the badge is built: white for jackpot status 2, dim
            // otherwise. update changes texts but no colours.
            valueLabel->setTextColor(jackpotActive(locationIndexForId(row)) ? Color4B::WHITE : dim);
            break;
        }
        case kFeatureMoneyMeter:
        case kFeatureRiver: {
            const bool river = feature == kFeatureRiver;
            Sprite* badge = addBadge(river ? "river/rtr_lobby.png" : "money_meter/money_meter_lobby.png",
                                     Vec2(0.5f, 0.2f), anchor);
            // The river's zero clock is a start value that update replaces while the jackpot runs
            // and time is left. MONEY METER is a fixed text.
            valueLabel = badgeLabel(river ? "00:00:00" : "MONEY METER", river ? 45 : 50, badge, Vec2(326, 100));
            valueLabel->setTextColor(jackpotActive(locationIndexForId(row - 1)) ? Color4B::WHITE : dim);
            break;
        }
        // Here the badge shows jackpot amounts: all three tiers for a location with hasJackpot,
        // else the middle tier alone.
        default: {
            const LocationRecord* location = locationAt(row);
            if (location && location->hasJackpot) {
                Sprite* badge = addBadge("world/jackpo_mini_back.png", Vec2(0.5f, 0.0f),
                                         Vec2(snake->getContentSize().width / 2, 0));
                const float middle = badge->getContentSize().width / 2;
                const struct {
                    const char* file;
                    float y;
                } tiers[] = {{"jackpot/mega_jackpot.png", 437}, {"jackpot/normal_jackpot.png", 317},
                             {"jackpot/mini_jackpot.png", 208}};
                for (const auto& tier : tiers) {
                    Sprite* title = Sprite::create(tier.file);
                    title->setPosition(Vec2(middle, tier.y));
                    badge->addChild(title);
                }
                // The labels stay empty until update fills them: tier 1 in valueLabel, tier 0 in
                // miniLabel, tier 2 in megaLabel. Each stands a little below its title, such as
                // 287 under 317 for the normal jackpot.
                valueLabel = badgeLabel("", 40, badge, Vec2(325, 287));
                miniLabel = badgeLabel("", 35, badge, Vec2(325, 192));
                megaLabel = badgeLabel("", 45, badge, Vec2(325, 410));
            } else {
                Sprite* badge = addBadge("world/jackpot_lobby.png", Vec2(0.5f, 0.2f), anchor);
                const Size badgeSize = badge->getContentSize();
                Sprite* frenzy = Sprite::create("jackpot/frenzy_active.png");
                frenzy->setScale(1.35f);
                frenzy->setPosition(Vec2(0.5f * badgeSize.width, 0.78f * badgeSize.height));
                frenzy->setVisible(_cData && _cData->jackpotFrenzyOn);
                badge->addChild(frenzy);
                valueLabel = badgeLabel("", 60, badge, Vec2(366, 109));
                valueLabel->setTextColor(jackpotActive(locationIndexForId(row)) ? Color4B(25, 32, 164, 255)
                                                                                : Color4B(51, 53, 92, 255));
            }
            break;
        }
    }
}

// menuShown is cleared before the moves begin, so the icon counts as closed while its parts are
// still sliding. The children must outlive those moves, which is why they are removed by callbacks
// and not here.
void Character::setInActive() {
    if (unlockItem) unlockItem->setEnabled(false);
    if (!menuShown) return;
    menuShown = false;
    const Size size = getContentSize();
    if (playItem) {
        playItem->stopAllActions();
        // The opening in reverse: out to the left in front of the picture, behind it at 0.3 s,
        // then back to the middle unseen. removeMenu runs after 0.2 + 0.1 + 0.3 = 0.6 s.
        playItem->runAction(Sequence::create(
            MoveTo::create(0.2f, Vec2(-30, 0.4f * size.height)), DelayTime::create(0.1f),
            CallFunc::create([this] { hideMenu(); }), MoveTo::create(0.3f, Vec2(0.5f * size.width, 0.5f * size.height)),
            CallFunc::create([this] { removeMenu(); })));
    }
    if (snake) {
        snake->stopAllActions();
        snake->runAction(Sequence::create(DelayTime::create(0.2f),
                                          MoveTo::create(0.5f, Vec2(0.5f * size.width, -1.5f * snake->getContentSize().height)),
                                          CallFunc::create([this] { removeSnake(); })));
    }
    if (questFlagItem) {
        questFlagItem->stopAllActions();
        questFlagItem->runAction(
            Spawn::create(MoveTo::create(0.3f, Vec2(0.5f * size.width, 0.78f * size.height)), FadeOut::create(0.3f)));
    }
}

void Character::showMenu() {
    if (menu) menu->setLocalZOrder(1);
}

void Character::hideMenu() {
    if (menu) menu->setLocalZOrder(-1);
}

// The unlock menu is kept, as it belongs to the lock and not to the opened state. The flag and its
// labels vanish with the play menu, so their pointers must be cleared too. The fires are children
// of the icon itself and need their own removal.
void Character::removeMenu() {
    if (!menu) return;
    if (playItem) playItem->removeFromParent();
    if (menu != unlockMenu) menu->removeFromParent();
    menu = nullptr;
    playItem = nullptr;
    questFlagItem = nullptr;
    questTitleLabel = nullptr;
    questCountLabel = nullptr;
    // The fires burn only while the menu is built.
    for (Sprite*& fire : fires) {
        if (fire) fire->removeFromParent();
        fire = nullptr;
    }
}

// The three labels sit on the snake's badge. Without clearing them, update would write to labels
// that are gone.
void Character::removeSnake() {
    if (!snake) return;
    snake->removeFromParent();
    snake = nullptr;
    valueLabel = nullptr;
    miniLabel = nullptr;
    megaLabel = nullptr;
}

// An open locked icon can hold two menus, the unlock menu and the play menu, so both are switched.
// When menu is the unlock menu it is merely set twice.
void Character::setMenusEnabled(bool enabled) {
    if (unlockMenu) unlockMenu->setEnabled(enabled);
    if (menu) menu->setEnabled(enabled);
}

// Any status above 0 counts as running, which is wider than jackpotActive with its status of 2.
// The range test keeps a kind without a row from reading past the arrays.
bool Character::jackpotRunning() const {
    return _cData && kind >= 0 && kind < GameData::kLocationRows && _cData->jackpotStatus[kind] > 0;
}

// Works with the menu closed too: the amounts then advance in _cData without being shown. A
// machine with a side feature skips the advance, and only the river has a label to refresh.
void Character::update(float dt) {
    if (!jackpotRunning()) return;
    GameData& d = *_cData;
    const int feature = checkRiverState(kind);
    if (feature == kFeatureNone) {
        for (int t = 0; t < GameData::kJackpotTiers; ++t) {
            d.jackpotValue[t][kind] = advanceJackpotTier(d.jackpotValue[t][kind], dt, d.jackpotIncrementRate[kind],
                                                         d.jackpotTrigger[t][kind], d.jackpotMinimum[t][kind]);
        }
        if (valueLabel) valueLabel->setString(numberWithCommas(d.jackpotValue[1][kind]));
        if (miniLabel) miniLabel->setString(numberWithCommas(d.jackpotValue[0][kind]));
        if (megaLabel) megaLabel->setString(numberWithCommas(d.jackpotValue[2][kind]));
    } else if (feature == kFeatureRiver) {
        const double left = riverSecondsLeft();
        // At 0 or below the label keeps its last text.
        if (left > 0 && valueLabel) valueLabel->setString(formatCountdown(left, ":"));
    }
}

// The lobby decides what happens; the icon only plays the sound and passes on the item, whose tag
// was set to the row.
void Character::onCasualClick(Ref* item) {
    playEffect(kPlaySound);
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->locationMenuAction(item);
}

void Character::unlockCharacter(Ref* item) {
    playEffect(kUnlockSound);
    if (WorldLayer* lobby = WorldLayer::getInstance()) lobby->locationMenuAction(item);
}

// The popup works on the tapped machine, so locationIndex is switched for as long as it is open.
// The switch comes before reelSymbolsSheetPath, which is given no row. The sheet is loaded last in
// the test, so a negative kind or a missing lobby leaves no frames to unload.
void Character::onSymbolTap(Ref*) {
    savedLocationIndex = locationIndex;
    locationIndex = kind;
    WorldLayer* lobby = WorldLayer::getInstance();
    // Nothing opens: the location being played stays what it was.
    if (kind < 0 || !lobby || !LocationAddSpriteFramesWithFile(reelSymbolsSheetPath("plist"))) {
        locationIndex = savedLocationIndex;
        return;
    }
    AchievementsLayer* popup = AchievementsLayer::createSceneForLocationAndSymbol(kind);
    // As owner the icon receives the popup's report in onAction, which undoes the two changes made
    // here.
    popup->setOwner(this);
    lobby->addChild(popup, kAchievementsZOrder, kAchievementsTag);
}

// Reports from other senders are ignored, since they have no sheet to unload and no index to
// restore.
void Character::onAction(Ref* sender, int, void*) {
    if (!dynamic_cast<AchievementsLayer*>(sender)) return;
    // The frames go first, while locationIndex still has the value it had when they were loaded.
    // Restoring it earlier could change the path.
    LocationRemoveSpriteFramesWithFile(reelSymbolsSheetPath("plist"));
    locationIndex = savedLocationIndex;
}
