// The VIP overview, benefits and promotion popups: what the overview shows by level and points
// (the top level too, and levels from outside the table), the benefits table's columns, the two
// switching into each other on the same parent, and the promotion popup's level and play button.
#include <algorithm>

#include "engine/ProgressTimer.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "state/ProfileSync.h"
#include "store/VipFixture.h"

namespace {

// Opens the VIP overview, benefits and promotion popups on the host layer and compares what they
// show with the record and the tier tables. The tests set the level and points in the record
// before a popup is created. Texts and pictures are looked up either in the last drawn frame or in
// the popup's own nodes, so the opening animation has to be stepped first. The host's list of
// additions tells which popups were opened, in what order and at which z-order, while its children
// tell which are still there. The fixture also fails a test at its end if a picture was missing
// from the manifest.
class VipPopupsTest : public viptest::VipTest {
protected:
    // The label of the text among the node's descendants, or null.
    static engine::Label* label(engine::Node* root, const std::string& text) {
        // The node itself is tested before its children, depth first, and the whole text must
        // match. With equal texts the first in child order is returned.
        if (auto* l = dynamic_cast<engine::Label*>(root); l && l->getString() == text) return l;
        for (engine::Node* c : root->getChildren())
            if (engine::Label* found = label(c, text)) return found;
        return nullptr;
    }
    bool drawnTexture(const std::string& picture) const { return harness.record().hasTexture(picture); }
};

TEST_F(VipPopupsTest, TheOverviewShowsTheTierTheBarAndTheNextTierByLevelAndPoints) {
    // The bar is the points' share of the next level's: 500 of 2,000 is 25%, and 22,000,000 of
    // 25,000,000 is 88%. For the latter the points times 100 are 2,200,000,000, above the
    // 2,147,483,647 a signed 32-bit number holds. Level 12 must look like 9, and -1 like 0.
    const struct {
        int vipLevel, points;
        const char* percent;
        float bar;
        int gem, nextGem;  // picture numbers; 0: none
        int tier, nextTier;  // rows of the names and colours; -1: none
        const char* nextLine;
    } cases[] = {
        {0, 500, "25%", 25, 1, 2, 0, 1, "NEXT VIP LEVEL: 2,000 POINTS"},
        // Tier 8 (YELLOW DIAMOND) on its way to 25,000,000: the points times 100 pass 32 bits.
        {7, 22000000, "88%", 88, 8, 9, 7, 8, "NEXT VIP LEVEL: 25,000,000 POINTS"},
        {9, 1000, "MAX", 100, 10, 0, 9, -1, nullptr},
        {12, 1000, "MAX", 100, 10, 0, 9, -1, nullptr},  // the server's level past the top
        {-1, 0, "0%", 0, 1, 2, 0, 1, "NEXT VIP LEVEL: 2,000 POINTS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.vipLevel) + " " + std::to_string(c.points));
        record.vipLevel = c.vipLevel;
        record.vipPoint = c.points;
        VipOverviewLayer* overview = open(VipOverviewLayer::create(), 101);
        ASSERT_NE(overview, nullptr);
        EXPECT_FALSE(drawn(c.percent).empty());
        EXPECT_FLOAT_EQ(overview->progressBar->getPercentage(), c.bar);
        auto gem = [](int n) { return "vip_overview/gems_" + std::to_string(n) + ".png"; };
        EXPECT_TRUE(drawnTexture(gem(c.gem)));
        // At the top tier this asks for gems_11, which must not be drawn; below it, the following
        // picture must be.
        EXPECT_EQ(drawnTexture(gem(c.gem + 1)), c.nextGem != 0);
        ASSERT_NE(overview->tierName, nullptr);
        EXPECT_EQ(overview->tierName->getString(), vipTiers[c.tier].name);
        EXPECT_EQ(overview->tierName->getTextColor(), engine::Color4B(vipTierColors[c.tier]));
        EXPECT_EQ(overview->tierName->getPositionX(), overview->tierPicture->getPositionX());
        // Rows without a next tier hold -1 and a null text, which must be used neither as an index
        // nor as a string.
        if (c.nextTier >= 0) {
            ASSERT_NE(overview->nextTierName, nullptr);
            EXPECT_EQ(overview->nextTierName->getString(), vipTiers[c.nextTier].name);
            EXPECT_EQ(overview->nextTierName->getTextColor(), engine::Color4B(vipTierColors[c.nextTier]));
            EXPECT_FALSE(drawn(c.nextLine).empty());
            // The pictures stand at the bar's two ends.
            EXPECT_LT(overview->tierPicture->getPositionX(), 570);
            EXPECT_GT(overview->nextTierPicture->getPositionX(), 570);
        } else {
            EXPECT_EQ(overview->nextTierName, nullptr);
            EXPECT_EQ(overview->nextLevelLabel, nullptr);
        }
        // The popup has to be gone before the next case, which draws on the same host and looks
        // for pictures by name.
        overview->onClose(nullptr);
        harness.stepSeconds(0.8);
        EXPECT_EQ(host->child<VipOverviewLayer>(), nullptr);
    }
}

TEST_F(VipPopupsTest, TheBenefitsTableShowsTenColumnsAndFramesThePlayersOwn) {
    // The lowest level, one in the middle, and one past the table, which must be treated as column
    // 9.
    for (int level : {0, 4, 12}) {
        SCOPED_TRACE(level);
        record.vipLevel = level;
        record.vipPoint = 1234;
        VipBenefitLayer* table = open(VipBenefitLayer::create());
        ASSERT_NE(table, nullptr);
        EXPECT_NE(label(table->popup, vipTiers[std::min(level, 9)].name), nullptr);
        EXPECT_NE(label(table->popup, "1,234 POINTS"), nullptr);
        ASSERT_NE(table->playerFrame, nullptr);
        EXPECT_FLOAT_EQ(table->playerFrame->getPositionX(), VipBenefitLayer::columnX(std::min(level, 9)));
        // Columns count from 0 and pictures from 1: level 4 lights 5.png, and level 12, held to 9,
        // lights 10.png.
        EXPECT_TRUE(harness.record().hasTexture("vip_benefits/gems_light/" + std::to_string(std::min(level, 9) + 1) + ".png"));
        host->removeChild(table, true);
    }

    record.vipLevel = 0;
    VipBenefitLayer* table = open(VipBenefitLayer::create());
    ASSERT_NE(table, nullptr);
    // Searching from the scrolled container keeps the matches to the table's cells, apart from the
    // popup's other labels.
    engine::Node* content = table->scroller->getContainer();
    EXPECT_NE(label(content, "Default"), nullptr);
    engine::Label* yellow = label(content, "10,000,000");
    ASSERT_NE(yellow, nullptr);
    // The long number is squeezed to 0.7 of its width, while the short "2,000" keeps its full
    // width.
    EXPECT_FLOAT_EQ(yellow->getScaleX(), 0.7f);
    EXPECT_FLOAT_EQ(yellow->getPositionX(), VipBenefitLayer::columnX(7));
    EXPECT_FLOAT_EQ(label(content, "2,000")->getScaleX(), 1.0f);
    // Tier names are narrowed from index 6 on; indices 0 to 5 keep their full width.
    for (int k = 0; k < kVipLevelCount; ++k)
        EXPECT_FLOAT_EQ(label(content, vipTiers[k].name)->getScaleX(), k > 5 ? 0.65f : 1.0f) << k;
    // The top tier's values in its column.
    for (const char* value : {"60", "200%"}) {
        // The first match is returned, so an equal text in a cell added earlier would fail the
        // position check.
        engine::Label* l = label(content, value);
        ASSERT_NE(l, nullptr) << value;
        EXPECT_FLOAT_EQ(l->getPositionX(), VipBenefitLayer::columnX(9)) << value;
    }
    // Five columns are seen at a time: the last one lies past the view until it is scrolled.
    EXPECT_GT(VipBenefitLayer::columnX(9), VipBenefitLayer::kViewWidth);
    EXPECT_LT(VipBenefitLayer::columnX(4), VipBenefitLayer::kViewWidth);
}

TEST_F(VipPopupsTest, BenefitsAndBackSwitchOnTheSameParentReadingTheRecordAfresh) {
    record.vipPoint = 500;
    VipOverviewLayer* overview = open(VipOverviewLayer::create(), 101);
    ASSERT_NE(overview, nullptr);
    tap(overview->benefitsButton);
    tap(overview->benefitsButton);  // a second tap while it closes opens nothing more
    harness.stepSeconds(0.8);
    EXPECT_EQ(host->child<VipOverviewLayer>(), nullptr);
    VipBenefitLayer* table = host->child<VipBenefitLayer>();
    ASSERT_NE(table, nullptr);
    // The table was added when the overview closed; this lets its own opening animation end before
    // its back button is tapped.
    harness.stepSeconds(0.8);

    record.vipPoint = 1000;
    tap(table->backButton);
    // Long enough for the table to close and the new overview to open, about 0.8 seconds each.
    harness.stepSeconds(1.6);
    EXPECT_EQ(host->child<VipBenefitLayer>(), nullptr);
    overview = host->child<VipOverviewLayer>();
    ASSERT_NE(overview, nullptr);
    // 1,000 of 2,000 points: the new overview shows the changed record, not the 25% of the first
    // one.
    EXPECT_EQ(overview->percentLabel->getString(), "50%");

    tap(overview->closeButton);
    harness.stepSeconds(0.8);
    EXPECT_EQ(host->getChildrenCount(), 0u);
    // Three additions prove that the second tap on the benefits button opened nothing. The
    // overview returns at z-order 100, not at the 101 the test first gave it.
    EXPECT_EQ(host->added, (std::vector<std::string>{"VipOverviewLayer 101", "VipBenefitLayer 100", "VipOverviewLayer 100"}));
    EXPECT_TRUE(host->heard.empty());  // nobody is told
}

TEST_F(VipPopupsTest, ThePromotionShowsTheStoreLevelAndPlayOpensTheStoreInItsPlace) {
    // The shown numbers fit level / 10 + 1 in whole numbers: 9 gives 1, 10 gives 2 and 20 gives 3.
    for (const auto& [level, shown] : {std::pair{10, "2"}, std::pair{20, "3"}, std::pair{9, "1"}}) {
        record.level = level;
        VipPopLayer* promotion = open(VipPopLayer::create());
        ASSERT_NE(promotion, nullptr);
        EXPECT_EQ(promotion->levelLabel->getString(), shown);
        host->removeChild(promotion, true);
    }

    record.iapOpenTimes = 3;
    const unsigned long saves = profileUploadsSent;
    VipPopLayer* promotion = open(VipPopLayer::create());
    ASSERT_NE(promotion, nullptr);
    tap(promotion->playButton);
    // The promotion must already be gone and the store in its place, without the test stepping a
    // closing animation.
    EXPECT_EQ(host->child<VipPopLayer>(), nullptr);
    EXPECT_NE(host->child<VipOfferLayer>(), nullptr);
    EXPECT_EQ(host->added.back(), "VipOfferLayer 100");
    EXPECT_EQ(record.iapOpenTimes, 4);
    EXPECT_EQ(profileUploadsSent, saves + 1);
    ASSERT_TRUE(settle());
    // The server has taken one upload in the whole test, so showing and removing the three
    // promotions above sent none.
    EXPECT_EQ(uploads(), 1u);

    // Its close removes it and opens nothing.
    host->added.clear();
    // The store opened before is still on the host, so the check at the end reads the list of
    // additions, cleared just now, and not the children.
    promotion = open(VipPopLayer::create());
    tap(promotion->closeButton);
    harness.stepSeconds(0.8);
    EXPECT_EQ(host->child<VipPopLayer>(), nullptr);
    EXPECT_EQ(host->added, std::vector<std::string>{"VipPopLayer 100"});
}

}  // namespace
