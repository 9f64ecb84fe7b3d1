// The settings popup as a player uses it: each switch line's stored preference and button state,
// what switching the sounds and the music does at once, sharing and restore, the information page
// and its three addresses, and the close.
#include <functional>

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/UserDefault.h"
#include "state/QDUserDefaults.h"
#include "store/SettingLayer.h"
#include "store/StorePopupFixture.h"

namespace {

constexpr const char* kClick = "sound/menubuttonclick.mp3";

class SettingLayerTest : public storetest::StorePopupTest {
protected:
    void SetUp() override {
        StorePopupTest::SetUp();
        bridge::JavaBridge& java = bridge::JavaBridge::getInstance();
        java.registerStaticMethod(kAppActivityClass, "sendEmail", "()V");
        java.registerStaticMethod(kAppActivityClass, "showURL", "(Ljava/lang/String;)V");
    }
    SettingLayer* openSettings() {
        SettingLayer* settings = SettingLayer::createLayer();
        if (settings) settings->setOwner(opener);
        return open(settings, 101);
    }
    engine::MenuItemSprite* line(SettingLayer* s, int tag) { return s->lineButtons[tag - 1]; }
    static size_t javaCalls(const char* method) { return bridge::JavaBridge::getInstance().callsTo(method).size(); }
};

TEST_F(SettingLayerTest, EachSwitchIsStoredAtOnceAndShownByItsButton) {
    QDUserDefaults* defaults = QDUserDefaults::standardUserDefaults();
    const struct {
        const char* name;
        int tag;
        std::function<bool()> stored;  // the switch as the preference store holds it
        bool selectedWhenStored;       // the button is selected while the stored value is true
    } cases[] = {
        {"notifications", 2, [] { return engine::UserDefault::getInstance()->getBoolForKey("notification", false); }, true},
        {"sounds off", 4, [defaults] { return defaults->boolForKey("SfxOff"); }, true},
        {"music off", 5, [defaults] { return defaults->boolForKey("MusicOff"); }, true},
    };
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.stored());
        EXPECT_FALSE(line(settings, c.tag)->isSelected());
        tap(line(settings, c.tag));
        EXPECT_TRUE(c.stored());
        EXPECT_EQ(line(settings, c.tag)->isSelected(), c.selectedWhenStored);
        tap(line(settings, c.tag));
        EXPECT_FALSE(c.stored());
        EXPECT_FALSE(line(settings, c.tag)->isSelected());
    }
    EXPECT_FALSE(sfxOff);
    EXPECT_FALSE(musicOff);

    // A new popup shows the switches as they stand.
    engine::UserDefault::getInstance()->setBoolForKey("notification", true);
    sfxOff = musicOff = true;
    SettingLayer* again = openSettings();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(line(again, 2)->isSelected());
    EXPECT_TRUE(line(again, 4)->isSelected());
    EXPECT_TRUE(line(again, 5)->isSelected());
}

TEST_F(SettingLayerTest, SoundsAndMusicActAtOnce) {
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();

    // Sounds off stops a playing effect and plays no click; on plays the click.
    const unsigned int loop = audio->playEffect("sound/reel_loop.mp3", true);
    const int clicks = played(kClick);
    tap(line(settings, 4));
    EXPECT_TRUE(sfxOff);
    EXPECT_FALSE(audio->isEffectPlaying(loop));
    EXPECT_EQ(played(kClick), clicks);
    tap(line(settings, 4));
    EXPECT_FALSE(sfxOff);
    EXPECT_EQ(played(kClick), clicks + 1);

    // Music off stops it; on, with neither the lobby nor the slot screen, only stores the switch.
    audio->playBackgroundMusic("sound/main.mp3", true);
    tap(line(settings, 5));
    EXPECT_TRUE(musicOff);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    tap(line(settings, 5));
    EXPECT_FALSE(musicOff);
    EXPECT_FALSE(QDUserDefaults::standardUserDefaults()->boolForKey("MusicOff"));
    seconds(3);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << "no music fade was scheduled anywhere";

    // Over the lobby, music on restarts the lobby's music through its fade.
    storetest::CountingLobby* lobby = storetest::CountingLobby::create();
    scene->addChild(lobby);
    harness.step();
    tap(line(settings, 5));
    EXPECT_TRUE(musicOff);
    EXPECT_FALSE(lobby->isScheduled("xFadeMusicAction"));
    tap(line(settings, 5));
    EXPECT_TRUE(lobby->isScheduled("xFadeMusicAction"));
    seconds(3);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusicFile(), "sound/main.mp3");
}

TEST_F(SettingLayerTest, SharingRestoreInformationPageAndClose) {
    engine::PlaceholderMissRecorder misses;
    SettingLayer* settings = openSettings();
    ASSERT_NE(settings, nullptr);
    const int clicks = played(kClick);
    tap(line(settings, 3));
    EXPECT_EQ(javaCalls("sendEmail"), 1u);
    EXPECT_EQ(played(kClick), clicks + 1);
    tap(line(settings, 6));
    EXPECT_EQ(store()->restoreCount(), 1);
    EXPECT_EQ(played(kClick), clicks + 1) << "restore plays no click";

    // The information page: the lines go out of use, the title changes, the labels come in.
    tap(line(settings, 1));
    for (engine::MenuItem* b : settings->lineButtons) EXPECT_FALSE(b->isEnabled());
    tapMenuItem(line(settings, 2));
    EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("notification", false)) << "the lines no longer act";
    seconds(2.5);
    EXPECT_EQ(settings->title->getTexture()->getPath(), "menu/Info_text.png");
    for (engine::Label* label : settings->infoLabels) {
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getOpacity(), 255);
    }
    for (engine::MenuItem* link : settings->linkButtons) tap(link);
    const std::vector<bridge::JavaCall> urls = bridge::JavaBridge::getInstance().callsTo("showURL");
    ASSERT_EQ(urls.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(urls[i].stringArg(0), SettingLayer::kLinks[i]);
        EXPECT_EQ(settings->infoLabels[i + 1]->getString(), SettingLayer::kLinks[i]);
    }

    tap(settings->closeButton);
    settings->closeAction(nullptr);  // a second close does nothing more
    seconds(1);
    EXPECT_EQ(childrenOf<SettingLayer>(), 0);
    EXPECT_EQ(opener->codes, std::vector<int>{kActionClose});
    EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
}

}  // namespace
