#include <gtest/gtest.h>

#include "bridge/JavaBridge.h"
#include "bridge/LocalAds.h"
#include "bridge/SocialPlugin.h"
#include "bridge/StorePlugin.h"
#include "engine/FileUtils.h"
#include "engine/MainQueue.h"
#include "support/ScopedWritablePath.h"

using namespace bridge;

namespace {

// Writes down login and share results as text. The other callbacks are empty because the interface
// demands them, so an empty events list says nothing about API, permission, friend or user-info
// results.
struct SocialEvents : SocialListener {
    std::vector<std::string> events;
    void onLogin(bool ok, const std::string& m) override { events.push_back(std::string("login ") + (ok ? "1 " : "0 ") + m); }
    void onSharedSuccess(const std::string& m) override { events.push_back("shared " + m); }
    void onSharedFailed(const std::string& m) override { events.push_back("share failed " + m); }
    void onSharedCancel() override { events.push_back("share cancel"); }
    void onAPI(const std::string&, const std::string&) override {}
    void onPermission(bool, const std::string&) override {}
    void onFetchFriends(bool, const std::string&) override {}
    void onRequestInvitableFriends(const SocialFriendsInfo&) override {}
    void onInviteFriendsWithInviteIdsResult(bool, const std::string&) override {}
    void onInviteFriendsResult(bool, const std::string&) override {}
    void onGetUserInfo(const SocialUserInfo&) override {}
};

// Writes the store's callbacks down in order of arrival. A success carries the transaction id as
// its last word, for example "success gold_spin local-2", which lets a test tell two purchases of
// the same product apart. The text of onRestoreComplete is dropped.
struct StoreEvents : StoreListener {
    std::vector<std::string> events;
    void onInitialized(bool ok) override { events.push_back(std::string("init ") + (ok ? "1" : "0")); }
    void onSuccess(const StoreProduct& p) override { events.push_back("success " + p.id + " " + p.transactionID); }
    void onFailure(const StoreProduct& p, const std::string& m) override { events.push_back("failure " + p.id + " " + m); }
    void onCanceled(const StoreProduct& p) override { events.push_back("cancel " + p.id); }
    void onRestored(const StoreProduct& p) override { events.push_back("restored " + p.id); }
    void onProductRequestSuccess(const std::vector<StoreProduct>& list) override {
        events.push_back("products " + std::to_string(list.size()));
    }
    void onProductRequestFailure(const std::string& m) override { events.push_back("products failed " + m); }
    void onRestoreComplete(bool ok, const std::string&) override { events.push_back(std::string("restore done ") + (ok ? "1" : "0")); }
};

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override { resetAll(); }
    void TearDown() override { resetAll(); }
    // The plugins are reset before the queue is drained. Listeners are locals of the test bodies
    // and are gone when TearDown runs, so queued results have to be dropped first; draining first
    // could call into a destroyed listener.
    static void resetAll() {
        LocalSocialPlugin::getInstance()->reset();
        LocalStorePlugin::getInstance()->reset();
        engine::MainQueue::getInstance().drain();
    }
    // As a member it is built before SetUp and destroyed after TearDown, so both resets run while
    // this path is in force.
    testsupport::ScopedWritablePath dir;  // the store keeps its unfinished successes there
    LocalSocialPlugin* social = LocalSocialPlugin::getInstance();
    LocalStorePlugin* store = LocalStorePlugin::getInstance();
};

}  // namespace

TEST_F(PluginTest, SocialLoginArrivesNextFrameWithTheChosenOutcome) {
    EXPECT_EQ(SocialPlugin::getInstance(), social);
    SocialEvents listener;
    social->init();
    social->setListener(&listener);
    EXPECT_FALSE(social->isLoggedIn());
    EXPECT_EQ(social->getAccessToken(), "");

    social->setAccessToken("token-1");
    social->login();
    EXPECT_TRUE(listener.events.empty());  // not inside the call
    EXPECT_FALSE(social->isLoggedIn());
    engine::MainQueue::getInstance().drain();
    EXPECT_EQ(listener.events, std::vector<std::string>{"login 1 login success"});
    EXPECT_TRUE(social->isLoggedIn());
    EXPECT_EQ(social->getAccessToken(), "token-1");

    social->logout();
    // Logging out takes effect at once, without a drain. It is also needed for the cases below,
    // which could not show that a failed login leaves the user logged out if the earlier login
    // still held.
    EXPECT_FALSE(social->isLoggedIn());
    struct Case { PluginOutcome outcome; std::string event; };
    // The message given with the outcome is used for a failure. A cancelled login reports its own
    // fixed text, although "no network" is passed there too.
    for (const Case& c : {Case{PluginOutcome::Fail, "login 0 no network"}, Case{PluginOutcome::Cancel, "login 0 cancelled"}}) {
        listener.events.clear();
        social->setLoginOutcome(c.outcome, "no network");
        social->login({"public_profile"});
        engine::MainQueue::getInstance().drain();
        EXPECT_EQ(listener.events, std::vector<std::string>{c.event});
        EXPECT_FALSE(social->isLoggedIn());
    }
    // Logins are counted by request, so the failed and the cancelled one are included.
    EXPECT_EQ(social->loginCount(), 3);
    EXPECT_EQ(social->lastPermissions(), std::vector<std::string>{"public_profile"});
}

TEST_F(PluginTest, SocialShareOutcomesAndDeliveryModes) {
    SocialEvents listener;
    social->setListener(&listener);
    SocialShareInfo info;
    info.link = "https://store.example/app";
    info.title = "Facebook Share";

    // Results now arrive inside share() itself, which is why the three calls need no drain between
    // them.
    social->setDelivery(PluginDelivery::Immediate);
    social->share(info);
    social->setShareOutcome(PluginOutcome::Fail, "denied");
    social->share(info);
    social->setShareOutcome(PluginOutcome::Cancel);
    social->share(info);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"shared share success", "share failed denied", "share cancel"}));
    ASSERT_EQ(social->shares().size(), 3u);
    // The type was not set above, so this also pins Link as the default of SocialShareInfo.
    EXPECT_EQ(social->shares()[0].type, SocialShareType::Link);
    EXPECT_EQ(social->shares()[0].title, "Facebook Share");

    // Held: nothing arrives until the test releases it, however many frames pass.
    listener.events.clear();
    social->setDelivery(PluginDelivery::Held);
    social->setShareOutcome(PluginOutcome::Succeed, "ok");
    social->share(info);
    engine::MainQueue::getInstance().drain();
    EXPECT_TRUE(listener.events.empty());
    // A held result sits in the plugin's own list and not in the main queue, so draining does not
    // touch it. deliverHeld returns how many results it handed out.
    EXPECT_EQ(social->heldCount(), 1u);
    EXPECT_EQ(social->deliverHeld(), 1u);
    EXPECT_EQ(listener.events, std::vector<std::string>{"shared ok"});
}

TEST_F(PluginTest, ResultsFindTheListenerOfTheMomentOrNone) {
    SocialEvents first, second;
    social->setListener(&first);
    social->login();
    // The listener is looked up when the result is delivered, not when login() is called. A screen
    // that replaces another one therefore gets the answer to a request its predecessor made.
    social->setListener(&second);  // the listener changed before the answer
    engine::MainQueue::getInstance().drain();
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(second.events.size(), 1u);

    social->login();
    social->removeListener();
    engine::MainQueue::getInstance().drain();  // no listener: dropped, no crash
    EXPECT_EQ(second.events.size(), 1u);

    // A reset drops queued results.
    social->setListener(&second);
    social->login();
    social->reset();
    engine::MainQueue::getInstance().drain();
    EXPECT_EQ(second.events.size(), 1u);
}

TEST_F(PluginTest, StorePurchasesEndByTheChosenOutcomeOncePerCall) {
    EXPECT_EQ(StorePlugin::getInstance(), store);
    StoreEvents listener;
    store->setListener(&listener);
    store->init();
    engine::MainQueue::getInstance().drain();
    EXPECT_TRUE(store->isInitialized());
    EXPECT_EQ(store->lastConfig(), "");

    // The outcome is fixed when purchase() is called, not when the result is delivered. The switch
    // to Succeed on the next line comes before the drain, and this purchase still ends as
    // cancelled.
    store->purchase("quenara_coin_pack1");  // default: cancelled, nothing bought
    store->setPurchaseOutcome(PluginOutcome::Succeed);
    store->purchase("quenara_coin_pack2");
    store->purchase("quenara_coin_pack2");
    // An outcome set for one product id goes before the general one, which is still Succeed here.
    store->setPurchaseOutcomeFor("Offer_Starter_Pack", PluginOutcome::Fail, "card declined");
    store->purchase("Offer_Starter_Pack");
    EXPECT_TRUE(listener.events.size() == 1);  // only the init so far
    engine::MainQueue::getInstance().drain();
    // Transaction numbers are given to successes: the cancelled purchase before them used none, so
    // the first success is local-1. Buying the same product twice gives two transactions.
    const std::vector<std::string> expected = {"init 1", "cancel quenara_coin_pack1", "success quenara_coin_pack2 local-1",
                                               "success quenara_coin_pack2 local-2",
                                               "failure Offer_Starter_Pack card declined"};
    EXPECT_EQ(listener.events, expected);
    // Requests are listed whatever became of them, so the cancelled and the failed one are in
    // here.
    EXPECT_EQ(store->purchases().size(), 4u);
    engine::MainQueue::getInstance().drain();
    EXPECT_EQ(listener.events.size(), expected.size());  // no second delivery
}

TEST_F(PluginTest, StoreReportsTheStoresOwnIdsRestoresAndProductLists) {
    StoreEvents listener;
    store->setListener(&listener);
    store->setDelivery(PluginDelivery::Immediate);
    // A failed init does not block the local store: the purchase, the restore and the refreshes
    // below are still answered.
    store->setInitResult(false);
    store->init();
    EXPECT_FALSE(store->isInitialized());

    // The store may report a purchase under its own spelling of the id.
    store->setProductFactory([](const std::string& name) {
        StoreProduct p;
        p.name = name;
        p.id = name;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, and a plain char may be negative. "Saled_Coin_Pack_3" becomes the id
        // "saled_coin_pack_3", while the name keeps its spelling.
        for (auto& ch : p.id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return p;
    });
    store->setPurchaseOutcome(PluginOutcome::Succeed);
    store->purchase("Saled_Coin_Pack_3");
    // A restore reports the listed products first and then one completion, so a listener can take
    // the completion as the end of the list.
    store->setRestoreResult({"quenara_monthly_card_1"});
    store->restorePurchases();
    store->setCatalogue({"a", "b"});
    store->refresh();
    // The false makes the next refresh fail with the given text. It still counts as a refresh.
    store->setCatalogue({}, false, "offline");
    store->refresh();
    const std::vector<std::string> expected = {"init 0", "success saled_coin_pack_3 local-1", "restored quenara_monthly_card_1",
                                               "restore done 1", "products 2", "products failed offline"};
    EXPECT_EQ(listener.events, expected);
    EXPECT_EQ(store->restoreCount(), 1);
    EXPECT_EQ(store->refreshCount(), 2);
}

TEST_F(PluginTest, StoreSuccessesStayUnfinishedAcrossRestartsUntilFinished) {
    StoreEvents listener;
    store->setListener(&listener);
    store->setDelivery(PluginDelivery::Immediate);
    store->init();
    store->setPurchaseOutcome(PluginOutcome::Succeed);
    store->purchase("quenara_coin_pack1");
    store->purchase("gold_spin");
    // local-1 is quenara_coin_pack1, so gold_spin with local-2 is the one left over.
    store->finishTransaction("local-1");
    store->finishTransaction("local-99");  // unknown: nothing
    ASSERT_EQ(store->unfinishedTransactions().size(), 1u);

    // A new process: the unfinished success is reported again after the init, and new
    // transactions go on counting.
    store->reset();
    // The reset stands for the end of the process: listener, delivery mode and outcomes are back
    // at their defaults and have to be set again. What survives is what the store wrote to its
    // state file.
    store->setListener(&listener);
    store->setDelivery(PluginDelivery::Immediate);
    listener.events.clear();
    store->init();
    // The success comes again under its old transaction id, so a receiver can recognise a purchase
    // it has already granted.
    EXPECT_EQ(listener.events, (std::vector<std::string>{"init 1", "success gold_spin local-2"}));
    store->setPurchaseOutcome(PluginOutcome::Succeed);
    store->purchase("rusty_spin");
    // The numbering goes on across the restart. Starting again at local-1 or local-2 could give a
    // new purchase the id of an older one.
    EXPECT_EQ(listener.events.back(), "success rusty_spin local-3");

    // Reported with no listener: kept for the next init. Finished: never again.
    store->reset();
    store->setDelivery(PluginDelivery::Immediate);
    // Both local-2 and local-3 are due here, but nobody is listening. Being reported does not
    // finish a transaction; finishTransaction does, so local-3 is still reported by the last init.
    store->init();
    store->finishTransaction("local-2");
    store->reset();
    store->setListener(&listener);
    store->setDelivery(PluginDelivery::Immediate);
    listener.events.clear();
    store->init();
    EXPECT_EQ(listener.events, (std::vector<std::string>{"init 1", "success rusty_spin local-3"}));

    // A broken state file counts as none.
    store->reset();
    // Until this write the file still held local-3 as unfinished, so the empty list below shows
    // that the unreadable text is taken as no state at all.
    engine::FileUtils::getInstance()->writeStringToFile("not a property list",
        engine::FileUtils::getInstance()->getWritablePath() + LocalStorePlugin::kStateFile);
    EXPECT_TRUE(store->unfinishedTransactions().empty());
}

TEST_F(PluginTest, LocalAdsAnswerVideoRequestsAsChosen) {
    // The fixture resets the social and store plugins, but neither the bridge nor the ads, so this
    // test does both itself at the start and at the end.
    JavaBridge::getInstance().reset();
    LocalAds* ads = LocalAds::getInstance();
    ads->reset();
    std::vector<int> answers;
    // The callback holds a reference to the local answers, so it must not outlive this test. The
    // uninstall and the resets at the end see to that.
    ads->install("com/example/Activity", [&](int kind) { answers.push_back(kind); });
    EXPECT_TRUE(JavaBridge::getStaticMethodInfo("com.example.Activity", LocalAds::kVideoMethod, LocalAds::kVideoSignature));

    JavaBridge::callStaticVoidMethod("com/example/Activity", LocalAds::kVideoMethod, LocalAds::kVideoSignature, 3);
    engine::MainQueue::getInstance().drain();
    // A video that was not watched gives no answer at all, not a negative one. The request is
    // still listed, as the 3 in requests() shows below.
    EXPECT_TRUE(answers.empty());  // not watched by default
    ads->setOutcome(VideoOutcome::Watched);
    JavaBridge::callStaticVoidMethod("com/example/Activity", LocalAds::kVideoMethod, LocalAds::kVideoSignature, 5);
    EXPECT_TRUE(answers.empty());  // the next frame
    engine::MainQueue::getInstance().drain();
    EXPECT_EQ(answers, std::vector<int>{5});
    EXPECT_EQ(ads->requests(), (std::vector<int>{3, 5}));
    EXPECT_EQ(ads->watchedCount(), 1);

    ads->uninstall();
    EXPECT_FALSE(JavaBridge::getStaticMethodInfo("com/example/Activity", LocalAds::kVideoMethod, LocalAds::kVideoSignature));
    ads->reset();
    JavaBridge::getInstance().reset();
}
