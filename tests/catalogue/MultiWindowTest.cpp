// The modal dialog: button layouts and colours, its timing under the test harness (no press while
// it opens, one press only, gone 0.55 s after it), the blocker, the locked item and the kind
// actions on the lobby and the slot screen.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WidgetFixtures.h"
#include "catalogue/Globals.h"
#include "catalogue/ZVMultiWindow.h"
#include "engine/AudioEngine.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TestHarness.h"
#include "lobby/FacebookInterface.h"
#include "lobby/WorldLayer.h"
#include "slot/GameControllerView.h"

namespace {

// Opens the dialog in a 960x640 scene, taps its buttons through the harness and reads the outcome
// from the items' state, the number of click sounds, the draw record and the lobby and slot
// instances. SetUp registers sprite frames of the sizes given here, so that expected positions can
// be worked out as shares of them. A dialog from open starts with its buttons disabled, so a test
// has to step through the opening before a press counts, and through the closing before
// dialogShown turns false.
constexpr float kPanelW = 600, kPanelH = 400;
constexpr float kButtonW = 200, kButtonH = 80;
constexpr const char* kClick = "sound/menubuttonclick.mp3";

// Gives each test an empty scene and known values for the globals the dialog depends on. fbIndex
// is changed by the tests, so it is saved in SetUp and put back in TearDown.
class MultiWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout depends on the window size, so it has to be set before a dialog is built:
        // 960x640 puts the dialog at (480, 320).
        winSize = engine::Size(960, 640);
        fScaleN = 1.0f;
        _savedFbIndex = fbIndex;
        fbIndex = 0;
        // The package's sheet, with frames of a real dialog's proportions.
        auto* frames = engine::SpriteFrameCache::getInstance();
        // With the frames already in the cache under their names, the dialog gets its pictures
        // without a sheet on disk.
        frames->addSpriteFrame(engine::SpriteFrame::create("multiwindow.png", engine::Rect(0, 0, kPanelW, kPanelH)),
                               "multiwindow_main");
        // The three colours share one rectangle but are separate frame objects, which lets
        // showsFrame tell them apart by pointer.
        for (const char* colour : {"blue", "green", "orange"})
            frames->addSpriteFrame(
                engine::SpriteFrame::create("multiwindow.png", engine::Rect(0, kPanelH, kButtonW, kButtonH)),
                std::string("multiwindow_btn_") + colour);
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    void TearDown() override { fbIndex = _savedFbIndex; }

    // Builds a dialog and starts its opening. A null caption leaves that button out. The result is
    // a plain pointer to a node held by the scene, so it must not be used once the dialog has
    // closed.
    ZVMultiWindow* open(int kind, const char* first, const char* firstColour, const char* second,
                        const char* secondColour, engine::MenuItem* locked = nullptr, engine::Node* content = nullptr) {
        ZVMultiWindow* w = ZVMultiWindow::initWithTitle(kind, "LOCKED", "You must be level 5 \nto unlock this location.",
                                                        content, first, firstColour, second, secondColour, locked);
        w->addWithAnimationTo(scene);
        w->setScale(fScaleN);
        return w;
    }
    // Looks at the scene's direct children only, and with two dialogs up stays true until both are
    // gone.
    bool dialogShown() const {
        for (engine::Node* child : scene->getChildren())
            if (dynamic_cast<ZVMultiWindow*>(child)) return true;
        return false;
    }
    // The count keeps growing through a test, so a press that does nothing shows as an unchanged
    // total.
    static int clicks() { return engine::AudioEngine::getInstance()->countEffectsPlayed(kClick); }
    // Whether both pictures of the button show the named frame.
    static bool showsFrame(engine::MenuItemSprite* item, const std::string& name) {
        engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        auto* normal = static_cast<engine::Sprite*>(item->getNormalImage());
        auto* selected = static_cast<engine::Sprite*>(item->getSelectedImage());
        // Frames are compared by identity. A name that isn't in the cache gives false, so a
        // missing frame cannot pass by matching a picture without one.
        return frame && normal && selected && normal->getSpriteFrame() == frame && selected->getSpriteFrame() == frame;
    }

    // Declared before the harness, so it is set up first and undone last, after the harness has
    // gone.
    widgettest::ScopedWidgetGlobals globals;
    engine::TestHarness harness;
    engine::Scene* scene = nullptr;

private:
    int _savedFbIndex = 0;
};

TEST_F(MultiWindowTest, ButtonLayoutsAndColours) {
    // One call to initWithTitle and what it should give. A null frame name means that no item and
    // no label may exist on that side, and the x beside it is then not looked at.
    struct Case {
        const char* what;
        const char *first, *firstColour, *second, *secondColour;
        const char* cancelFrame;  // nullptr: no first button
        float cancelX;            // share of the panel's width
        const char* okFrame;
        float okX;
    };
    // The caption decides whether there is a button, null and empty both meaning none, and a lone
    // button moves to the middle. A null colour falls back to orange for the first button and blue
    // for the second.
    const Case cases[] = {
        {"two buttons", "NO", "green", "YES", "orange", "multiwindow_btn_green", 0.28f, "multiwindow_btn_orange", 0.72f},
        {"default colours", "NO", nullptr, "YES", nullptr, "multiwindow_btn_orange", 0.28f, "multiwindow_btn_blue", 0.72f},
        {"only the first is centred", "OK", "green", nullptr, nullptr, "multiwindow_btn_green", 0.5f, nullptr, 0},
        {"only the second is centred", nullptr, nullptr, "OK", "blue", nullptr, 0, "multiwindow_btn_blue", 0.5f},
        {"an empty caption is no button", "", "green", "OK", nullptr, nullptr, 0, "multiwindow_btn_blue", 0.5f},
        {"no button at all", nullptr, nullptr, "", "blue", nullptr, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The dialog is never added to the scene here: panel, items and labels have their places
        // as soon as it is built.
        ZVMultiWindow* w = ZVMultiWindow::initWithTitle(kMultiWindowInfo, "T", "M", nullptr, c.first, c.firstColour,
                                                        c.second, c.secondColour, nullptr);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->getPanel()->getContentSize(), engine::Size(kPanelW, kPanelH));
        EXPECT_EQ(w->getPosition(), engine::Vec2(480, 320));
        // A failed ASSERT inside the lambda leaves only the lambda, so the other button and the
        // remaining cases are still checked.
        auto check = [&](engine::MenuItemSprite* item, engine::Label* label, const char* frame, float x,
                         const char* caption) {
            // Returning here also keeps a null caption away from the string comparison further
            // down.
            if (frame == nullptr) {
                EXPECT_EQ(item, nullptr);
                EXPECT_EQ(label, nullptr);
                return;
            }
            ASSERT_NE(item, nullptr);
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(showsFrame(item, frame)) << frame;
            EXPECT_FALSE(item->isEnabled()) << "no press before the dialog has opened";
            // Across the 600 wide panel, 0.28 gives 168, 0.5 gives 300 and 0.72 gives 432. The
            // height is a share of the button, not of the panel: -0.37 * 80 = -29.6.
            EXPECT_FLOAT_EQ(item->getPosition().x, x * kPanelW);
            EXPECT_FLOAT_EQ(item->getPosition().y, -0.37f * kButtonH);
            EXPECT_EQ(label->getString(), caption);
            EXPECT_EQ(label->getParent(), item);
            // The label is a child of the item, so this is in the button's own coordinates: (100,
            // 36) on a 200x80 button.
            EXPECT_EQ(label->getPosition(), engine::Vec2(0.5f * kButtonW, 0.45f * kButtonH));
        };
        check(w->getCancelItem(), w->getCancelLabel(), c.cancelFrame, c.cancelX, c.first);
        check(w->getOkItem(), w->getOkLabel(), c.okFrame, c.okX, c.second);
    }
}

TEST_F(MultiWindowTest, FramesComeFromThePackagesSheet) {
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The frames from SetUp have to go first, or the dialog would find them in the cache and the
    // sheet would prove nothing.
    frames->removeSpriteFrames();
    // An array rather than a pointer to the literal, because mkdtemp writes the final name into
    // it.
    char pattern[] = "/tmp/widgets-sheet-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // Describes an untrimmed frame: both offsets are zero and the original size equals the frame's
    // own.
    auto frameEntry = [](const char* name, int x, int y, int w, int h) {
        return std::string("<key>") + name + "</key><dict><key>x</key><real>" + std::to_string(x) +
               "</real><key>y</key><real>" + std::to_string(y) + "</real><key>width</key><real>" +
               std::to_string(w) + "</real><key>height</key><real>" + std::to_string(h) +
               "</real><key>offsetX</key><real>0</real><key>offsetY</key><real>0</real><key>originalWidth</key><real>" +
               std::to_string(w) + "</real><key>originalHeight</key><real>" + std::to_string(h) + "</real></dict>";
    };
    // The sizes differ from SetUp's, 300x200 against 600x400 and 100x40 against 200x80, so a match
    // below can only come from this file. Of the buttons it holds just the green one, the only
    // colour the dialog asks for.
    const std::string sheet = "<plist><dict><key>frames</key><dict>" + frameEntry("multiwindow_main", 0, 0, 300, 200) +
                              frameEntry("multiwindow_btn_green", 0, 200, 100, 40) + "</dict></dict></plist>";
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(sheet, dir + "/multiwindow.plist"));
    auto* files = engine::FileUtils::getInstance();
    // The search paths belong to a shared object, so they are kept here and put back before the
    // directory is deleted; later lookups then don't go to a place that no longer exists.
    const std::vector<std::string> searchPaths = files->getSearchPaths();
    files->addSearchPath(dir, true);

    ZVMultiWindow* w = ZVMultiWindow::initWithTitle(kMultiWindowLobbyNotice, "LOCKED", "M", nullptr, "OK", "green",
                                                    nullptr, nullptr, nullptr);
    EXPECT_EQ(w->getPanel()->getContentSize(), engine::Size(300, 200));
    EXPECT_EQ(w->getCancelItem()->getContentSize(), engine::Size(100, 40));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("multiwindow.plist"));

    files->setSearchPaths(searchPaths);
    std::filesystem::remove_all(dir);
}

TEST_F(MultiWindowTest, TextsAndContentSitOnThePanel) {
    engine::Node* content = engine::Node::create();
    ZVMultiWindow* w = open(kMultiWindowInfo, "OK", "green", nullptr, nullptr, nullptr, content);
    EXPECT_EQ(w->getTitleLabel()->getString(), "LOCKED");
    // On the 600x400 panel the title is at (300, 362), the message at (300, 188) and the content
    // at (300, 180).
    EXPECT_EQ(w->getTitleLabel()->getPosition(), engine::Vec2(0.5f * kPanelW, 0.905f * kPanelH));
    EXPECT_EQ(w->getMessageLabel()->getStringNumLines(), 2) << "a line break starts a new line";
    EXPECT_EQ(w->getMessageLabel()->getPosition(), engine::Vec2(0.5f * kPanelW, 0.47f * kPanelH));
    EXPECT_EQ(content->getParent(), w->getPanel());
    EXPECT_EQ(content->getPosition(), engine::Vec2(0.5f * kPanelW, 0.45f * kPanelH));
    EXPECT_EQ(w->getParent(), scene);
    EXPECT_EQ(w->getLocalZOrder(), ZVMultiWindow::kDialogZOrder);
}

TEST_F(MultiWindowTest, PressBeforeOpeningIsIgnoredOnePressClosesItIn055Seconds) {
    ZVMultiWindow* w = open(kMultiWindowInfo, nullptr, nullptr, "OK", "blue");
    engine::MenuItemSprite* ok = w->getOkItem();

    // Still inside the opening. The tap itself is reported as made, so it is the disabled button
    // that keeps the click count at zero.
    harness.stepSeconds(0.2);
    ASSERT_TRUE(harness.tap(ok));
    harness.step();
    EXPECT_EQ(clicks(), 0) << "the buttons take no press while the dialog opens";
    EXPECT_FALSE(ok->isEnabled());

    // About 0.37 s since the dialog was added, counting the single step above; by now the opening
    // has finished and the buttons are enabled.
    harness.stepSeconds(0.15);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(w->getPanel()->getScale(), 1.0f);
    EXPECT_EQ(w->getPanel()->getOpacity(), 255);
    ASSERT_TRUE(harness.tap(ok));
    // Read with no step in between: the sound and the disabling happen within the press, which
    // leaves no frame in which a second press could get through.
    EXPECT_EQ(clicks(), 1);
    EXPECT_FALSE(ok->isEnabled());

    harness.tap(ok);
    harness.step();
    EXPECT_EQ(clicks(), 1) << "a second press does nothing";

    // Together with the step after the second tap this makes 32 frames. Frame 33 would fall on
    // 0.55 s exactly, where rounding could decide, so the test looks at frames 32 and 34 instead.
    harness.step(31);  // 32 frames of 1/60 s: 0.533 s after the press
    ASSERT_TRUE(dialogShown()) << "still closing 0.53 s after the press";
    const auto blocker = harness.record().withTexture("temno.png");
    ASSERT_FALSE(blocker.empty());
    EXPECT_EQ(blocker.front()->opacity, 255) << "the blocker stays until the dialog goes";
    harness.step(2);  // 0.567 s
    EXPECT_FALSE(dialogShown()) << "gone 0.55 s after the press";
    EXPECT_EQ(clicks(), 1);
}

TEST_F(MultiWindowTest, BlockerTakesTouchesOutsideTheButtons) {
    int below = 0;
    engine::MenuItem* under = engine::MenuItem::create([&](engine::Ref*) { ++below; });
    // An item made from a callback alone has no picture to take a size from, so it is given an
    // area to be tapped.
    under->setContentSize(engine::Size(100, 100));
    engine::Menu* screenMenu = engine::Menu::createWithItem(under);
    screenMenu->setPosition(engine::Vec2::ZERO);
    // Clear of the panel, which is centred on (480, 320) and covers x from 180 to 780 and y from
    // 120 to 520, so only the blocker can take the later touch.
    under->setPosition(engine::Vec2(80, 580));
    scene->addChild(screenMenu);
    harness.step();
    // Shows that the item answers without a dialog; otherwise the unchanged count further down
    // would say nothing about the blocker.
    ASSERT_TRUE(harness.tap(under));
    EXPECT_EQ(below, 1);

    ZVMultiWindow* w = open(kMultiWindowInfo, "OK", "green", nullptr, nullptr);
    harness.stepSeconds(0.4);
    ASSERT_TRUE(harness.tap(under));
    harness.step();
    EXPECT_EQ(below, 1) << "the screen below gets nothing while the dialog is up";
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(dialogShown());

    // The blocker is drawn first, under the panel and its buttons.
    const engine::DrawRecord& r = harness.record();
    const auto blocker = r.withTexture("temno.png");
    const auto* panel = r.findNode(w->getPanel());
    ASSERT_FALSE(blocker.empty());
    ASSERT_NE(panel, nullptr);
    // A lower index means drawn earlier, so the blocker covers the screen but not the panel.
    EXPECT_LT(blocker.front()->index, panel->index);
    EXPECT_FLOAT_EQ(blocker.front()->bounds.size.width, 960);
    EXPECT_FLOAT_EQ(blocker.front()->bounds.size.height, 640);
}

TEST_F(MultiWindowTest, PressGivesTheLockedItemBackAndLeavesThePushEffectOnTheButton) {
    engine::MenuItem* locked = engine::MenuItem::create();
    ZVMultiWindow* w = open(kMultiWindowInfo, "OK", "green", nullptr, nullptr, locked);
    // The dialog disables the item it is given, so that item cannot be pressed again while the
    // dialog is up.
    EXPECT_FALSE(locked->isEnabled());
    harness.stepSeconds(0.4);
    engine::MenuItemSprite* button = w->getCancelItem();
    ASSERT_TRUE(harness.tap(button));
    // No step comes between the tap and this check, so the item does not have to wait for the
    // closing.
    EXPECT_TRUE(locked->isEnabled()) << "enabled again on the press, before the dialog closes";
    engine::ParticleSystemQuad* effect = nullptr;
    // The effect is found by type among the button's children, as the test has no other handle on
    // it.
    for (engine::Node* child : button->getChildren())
        if (auto* p = dynamic_cast<engine::ParticleSystemQuad*>(child)) effect = p;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getLocalZOrder(), 3);
    EXPECT_EQ(effect->getScale(), 1.0f);
    // Half the button's width and 0.55 of its height: (100, 44).
    EXPECT_EQ(effect->getPosition(), engine::Vec2(0.5f * kButtonW, 0.55f * kButtonH));
    EXPECT_EQ(effect->getPositionType(), engine::ParticleSystem::PositionType::GROUPED);
    // Unlike a system that removes itself, this one stays attached to the button after it has
    // finished.
    EXPECT_FALSE(effect->isAutoRemoveOnFinish());
}

TEST_F(MultiWindowTest, KindActionsReachTheLobbyAndTheSlotScreen) {
    // A dialog kind, the button pressed and the value of fbIndex, with the two effects the press
    // may have outside the dialog.
    struct Case {
        const char* what;
        int kind;
        bool firstButton;
        int fbIndex;
        bool lobbyGetsTouchesBack;
        bool leavesMachine;
    };
    // Each action belongs to one button of one kind. The lobby gets its touches back only from the
    // first button of its notice, and not when fbIndex is 14; the machine is left only by the
    // second button of the leave dialog.
    const Case cases[] = {
        {"lobby notice, its button", kMultiWindowLobbyNotice, true, 4, true, false},
        {"lobby notice over the slot screen", kMultiWindowLobbyNotice, true, 14, false, false},
        {"lobby notice, second button", kMultiWindowLobbyNotice, false, 4, false, false},
        {"leave machine, second button", kMultiWindowLeaveMachine, false, 0, false, true},
        {"leave machine, first button", kMultiWindowLeaveMachine, true, 0, false, false},
        {"info, first button", kMultiWindowInfo, true, 0, false, false},
        {"info, second button", kMultiWindowInfo, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the screens and the dialog are created, so all of them see the case's value.
        fbIndex = c.fbIndex;
        WorldLayer* lobby = WorldLayer::create();
        GameControllerView* slot = GameControllerView::create();
        scene->addChild(lobby);
        scene->addChild(slot);
        harness.step();
        ASSERT_EQ(WorldLayer::getInstance(), lobby);
        ASSERT_EQ(GameControllerView::getInstance(), slot);
        // The lobby's daily-bonus answer would give it its touches back: it is cut loose.
        lobby->cleanNetworkRequests();
        lobby->setTouchEnabled(false);
        // Touches off and the flag set are the opposite of what the lobby notice should leave
        // behind, so a press that does nothing cannot look like one that worked.
        lobby->lockedWarningShown = true;

        ZVMultiWindow* w = open(c.kind, "NO", nullptr, "OK", nullptr);
        harness.stepSeconds(0.4);
        ASSERT_TRUE(harness.tap(c.firstButton ? w->getCancelItem() : w->getOkItem()));
        EXPECT_EQ(lobby->isTouchEnabled(), c.lobbyGetsTouchesBack);
        // The flag and the touches change together: either both are reset by the press or both
        // stay as they were.
        EXPECT_EQ(lobby->lockedWarningShown, !c.lobbyGetsTouchesBack);
        // Checked before another frame is stepped, so the slot screen's instance has to be gone
        // within the press.
        EXPECT_EQ(GameControllerView::getInstance() == nullptr, c.leavesMachine);

        // Longer than the 0.55 s the closing takes.
        harness.stepSeconds(0.6);
        EXPECT_FALSE(dialogShown());
        lobby->removeFromParent();
        slot->removeFromParent();
        harness.step();
        // Both instances have to be empty before the next case creates its own pair, or the checks
        // at the top of the loop would meet the old ones.
        EXPECT_EQ(WorldLayer::getInstance(), nullptr);
        EXPECT_EQ(GameControllerView::getInstance(), nullptr);
        if (c.leavesMachine) {
            // Leaving the machine replaced the scene (the transition scene, which goes on to the
            // lobby); the next case runs on a fresh one.
            harness.stepSeconds(2.5);
            scene = engine::Scene::create();
            harness.runScene(scene);
        }
    }
}

TEST_F(MultiWindowTest, KindActionsWithoutTheirScreensOnlyClose) {
    // The test depends on both screens being absent, so an instance left over from elsewhere stops
    // it here instead of changing its meaning.
    ASSERT_EQ(WorldLayer::getInstance(), nullptr);
    ASSERT_EQ(GameControllerView::getInstance(), nullptr);
    ZVMultiWindow* notice = open(kMultiWindowLobbyNotice, "OK", "green", nullptr, nullptr);
    ZVMultiWindow* leave = open(kMultiWindowLeaveMachine, nullptr, nullptr, "OK", "blue");
    harness.stepSeconds(0.4);
    // The handlers are called directly because the two dialogs lie on top of each other, and the
    // upper one's blocker would take a tap meant for the lower.
    notice->cancelClick(notice->getCancelItem());
    leave->okClick(leave->getOkItem());
    // One sound for each handler, so both ran to the press although neither found its screen.
    EXPECT_EQ(clicks(), 2);
    harness.stepSeconds(0.6);
    EXPECT_FALSE(dialogShown());
}

TEST_F(MultiWindowTest, WithoutButtonsTheDialogStaysUntilItsParentRemovesIt) {
    ZVMultiWindow* w = open(kMultiWindowInfo, nullptr, nullptr, nullptr, nullptr);
    // Many times longer than opening and closing together, so a dialog that closed by itself would
    // be gone by now.
    harness.stepSeconds(5);
    EXPECT_TRUE(dialogShown());
    // The pointer is still good here, as the check above has just found the dialog among the
    // scene's children.
    w->removeFromParent();
    harness.step();
    EXPECT_FALSE(dialogShown());
}

}  // namespace
