// What the server hands out: the reel rules and their documented returns, the bonus-game list,
// the asset zips, and the app's reel geometry. Read back with the game's own readers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ReelMath.h"
#include "app/tools/AssetMembers.h"
#include "catalogue/Globals.h"
#include "ServerTestSupport.h"
#include "engine/Image.h"
#include "engine/PlaceholderManifest.h"
#include "engine/PropertyList.h"
#include "engine/ZipFile.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/VorskDistribution.h"

namespace fs = std::filesystem;
namespace rm = devserver::reelmath;

namespace {

// Checks the content directory twice over: read straight from disk, and as a running server hands
// it out over loopback HTTP. File text is turned into values by the game's plist parser and the
// reel-rule parser, and the recomputed returns are held against a table of expected figures. The
// bonus-game list fixes the order of the machines: a theme's place in it is the index into the row
// table and into the server's location numbers. Each test builds its own server and state; the
// placeholder manifest, a shared instance, is loaded and cleared within one test.
const fs::path kContent = DEVSERVER_CONTENT_DIR;

// Opens in binary so the text can be compared byte for byte with what the server sends. A file
// that can't be opened gives an empty string, not an error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Uses EXPECT because gtest's ASSERT macros can't return from a function that yields a value.
// After a failed parse the caller therefore goes on with whatever root holds.
engine::Value parsePlist(const std::string& text) {
    engine::Value root;
    std::string error;
    EXPECT_TRUE(engine::plist::parse(text.data(), text.size(), root, error)) << error;
    return root;
}

// One row of returns.tsv, with the fields in column order. The returns are fractions rather than
// percentages: 0.9 means that 90 percent of the stake comes back.
struct Documented {
    std::string theme;
    int file = 0, rows = 0;
    double lines = 0, freeSpins = 0, bonus = 0, total = 0;
};

// Fields are split on whitespace, so a theme key can't contain a space. A blank line still adds a
// row with an empty theme, which the row count in the test then catches.
std::vector<Documented> documentedReturns() {
    std::ifstream in(kContent / "reelrules" / "returns.tsv");
    std::string line;
    std::getline(in, line);  // header
    std::vector<Documented> out;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        Documented d;
        ls >> d.theme >> d.file >> d.rows >> d.lines >> d.freeSpins >> d.bonus >> d.total;
        out.push_back(d);
    }
    return out;
}

// The theme keys in machine-kind order, from the bonus-game list.
std::vector<std::string> themeKeys() {
    std::vector<std::string> keys;
    const engine::Value root = parsePlist(readFile(kContent / "bonus_games.plist"));
    for (const engine::Value& v : root.asValueVector()) keys.push_back(v.asValueMap().at("id").asString());
    return keys;
}

// Visible reel rows of each machine kind (from the location table).
const int kRows[19] = {4, 4, 3, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 4, 4, 3, 4, 3, 4};

TEST(Content, BonusGameListNamesEveryMachineKind) {
    const engine::Value root = parsePlist(readFile(kContent / "bonus_games.plist"));
    ASSERT_EQ(root.getType(), engine::Value::Type::VECTOR);
    std::set<std::string> ids;
    for (const engine::Value& v : root.asValueVector()) {
        const engine::ValueMap& m = v.asValueMap();
        // Both keys are confirmed before the at() lookups below depend on them.
        ASSERT_TRUE(m.count("id") && m.count("bonusname"));
        EXPECT_FALSE(m.at("bonusname").asString().empty());
        ids.insert(m.at("id").asString());
    }
    EXPECT_EQ(root.asValueVector().size(), 19u);
    // The set drops duplicates, so 19 entries sharing one id would still pass the size check above
    // but leave 18 here.
    EXPECT_EQ(ids.size(), 19u);
}

TEST(Content, EveryFileReturnsWhatIsDocumentedAndTheFilesRankTightUsualLoose) {
    const auto keys = themeKeys();
    const auto documented = documentedReturns();
    // 19 machines with three rule files each make 57 rows.
    ASSERT_EQ(documented.size(), 57u);
    std::map<std::string, std::array<double, 3>> totals;
    for (const Documented& d : documented) {
        SCOPED_TRACE(d.theme + " file " + std::to_string(d.file));
        const rm::ReelRule rule = rm::parseReelRule(readFile(kContent / "reelrules" / (d.theme + "_" + std::to_string(d.file) + ".plist")));
        const rm::Return r = rm::computeReturn(rule);
        // The tolerance leaves room for a table rounded to six decimals, which is off by at most
        // 0.0000005. Changing a rule file so that its return moves by more means updating its row
        // in the table too.
        EXPECT_NEAR(r.lines, d.lines, 1e-6);
        EXPECT_NEAR(r.freeSpins, d.freeSpins, 1e-6);
        EXPECT_NEAR(r.bonus, d.bonus, 1e-6);
        EXPECT_NEAR(r.total, d.total, 1e-6);
        // A new theme starts with three zeros, so a missing row for file 1 or 2 breaks the rising
        // order checked below. The file number indexes the array without a bounds check and has to
        // be 0, 1 or 2.
        totals[d.theme][static_cast<size_t>(d.file)] = r.total;
        const auto kind = std::find(keys.begin(), keys.end(), d.theme) - keys.begin();
        // An unknown theme makes std::find return the end, which is 19 for a full list. Stopping
        // here keeps that value from indexing past kRows.
        ASSERT_LT(kind, 19);
        // The row count is held against kRows twice, once as parsed from the rule file and once as
        // written in the table, so neither can drift alone.
        EXPECT_EQ(rule.rows, kRows[kind]);
        EXPECT_EQ(d.rows, kRows[kind]);
    }
    EXPECT_EQ(totals.size(), 19u);
    for (const auto& [theme, t] : totals) {
        SCOPED_TRACE(theme);
        // Strictly rising: two files of one theme with equal returns fail as well.
        EXPECT_LT(t[0], t[1]);
        EXPECT_LT(t[1], t[2]);
        // The payout-rate model's blends: 30/60/10 percent of the spins on files 0/1/2 while the
        // player's return is normal, 0/17/83 once it has fallen low.
        const double normal = 0.3 * t[0] + 0.6 * t[1] + 0.1 * t[2];
        // For example, totals of 0.80, 0.90 and 1.05 give a normal blend of 0.24 + 0.54 + 0.105 =
        // 0.885 and a recovery blend of 0.153 + 0.8715 = 1.0245, both within the limits below. The
        // recovery blend has to pay back more than is staked.
        const double recovery = 0.17 * t[1] + 0.83 * t[2];
        EXPECT_GT(normal, 0.85);
        EXPECT_LT(normal, 0.95);
        EXPECT_GT(recovery, 1.0);
    }
}

// The game's loader takes every file whole, with the machine's rows and paylines.
TEST(Content, TheGameLoadsEveryReelRuleFile) {
    const auto keys = themeKeys();
    for (size_t kind = 0; kind < keys.size(); ++kind) {
        for (int j = 0; j < 3; ++j) {
            SCOPED_TRACE(keys[kind] + " file " + std::to_string(j));
            const engine::Value root = parsePlist(readFile(kContent / "reelrules" / (keys[kind] + "_" + std::to_string(j) + ".plist")));
            vorsk_distribution d(1234u);
            d.load_from_dictionary(root.asValueMap());
            ASSERT_EQ(d.load_state, vorsk_distribution::kLoadComplete);
            // Despite its name, playlinesCount is compared with the visible rows, 3 or 4. The
            // number of paylines is checked further down.
            EXPECT_EQ(playlinesCount, kRows[kind]);
            // Fifteen entries for each visible row: 60 on a 4-row machine, 45 on a 3-row one.
            EXPECT_EQ(static_cast<int>(d.distribution.size()), 15 * kRows[kind]);
            bet_hand hand;
            // The line patterns come out of the loaded distribution, so this has to stay behind
            // the load check.
            hand.load_lines(d.line_patterns);
            EXPECT_TRUE(hand.load_playmodes(root.asValueMap()));
            hand.bet_set(3);
            // A 3-row machine plays 20 lines and a 4-row machine 40.
            EXPECT_EQ(hand.number_of_played_lines(), kRows[kind] == 3 ? 20 : 40);
            EXPECT_TRUE(d.hasJackpot());
        }
    }
}

// The exact line return, summed again over every symbol tuple with the game's own evaluator,
// for a machine of each kind of play (4 rows; 3 rows; both ways; every winning symbol pays).
TEST(Content, LineReturnAgreesWithTheGameEvaluator) {
    for (const char* file : {"rainforest_1", "goldrush_0", "emeraldcity_2", "lasvegas_1"}) {
        SCOPED_TRACE(file);
        const std::string text = readFile(kContent / "reelrules" / (std::string(file) + ".plist"));
        const rm::ReelRule rule = rm::parseReelRule(text);
        const engine::Value root = parsePlist(text);
        vorsk_distribution d(1u);
        d.load_from_dictionary(root.asValueMap());
        ASSERT_EQ(d.load_state, vorsk_distribution::kLoadComplete);
        // The evaluator gets its modes from the same parsed rule that computeReturn uses; with
        // different modes the two sums would not be comparable.
        const PlayModes modes{rule.paylinesMode, rule.multipleWins};

        const auto counts = rm::reelCounts(rule.base);
        // The number of stops on the strip. A symbol on 3 of 30 stops has a chance of 0.1 on that
        // reel.
        const double n = static_cast<double>(rule.base.size());
        line_bet line("1-1-1-1-1");
        std::vector<line_win> wins;
        // The tuples are written to the first row alone, the row this line reads; the other rows
        // stay zero throughout.
        SlotField field{};
        double expected = 0;
        int s[5];
        // Thirteen symbols on five reels make 371,293 tuples. Weighting each payout by the chance
        // of its tuple gives the exact expected value, with no random spins.
        for (s[0] = 0; s[0] < 13; ++s[0])
            for (s[1] = 0; s[1] < 13; ++s[1])
                for (s[2] = 0; s[2] < 13; ++s[2])
                    for (s[3] = 0; s[3] < 13; ++s[3])
                        for (s[4] = 0; s[4] < 13; ++s[4]) {
                            double p = 1;
                            // The reels stop independently, so the chance of a tuple is the
                            // product of its five reel chances.
                            for (int i = 0; i < 5; ++i) p *= counts[static_cast<size_t>(i)][static_cast<size_t>(s[i])] / n;
                            // A tuple with a symbol missing from its reel adds nothing to the sum,
                            // so the evaluator call is saved.
                            if (p == 0) continue;
                            for (int i = 0; i < 5; ++i) field[0][i] = s[i];
                            // The list is shared by all tuples and emptied here so that it holds
                            // no wins from an earlier one.
                            wins.clear();
                            expected += p * static_cast<double>(line.evaluate(field, d.payouts, wins, modes));
                        }
        // Much tighter than the table's tolerance, because both sides are computed in doubles and
        // neither has been rounded to a written figure.
        EXPECT_NEAR(expected, rm::computeReturn(rule).lines, 1e-9);
    }
}

// The expected payouts rest on the pay table of rainforest_1, so a change to that file's payouts
// changes the numbers here. The modes are passed per case and don't come from the file.
TEST(Content, ReelMathFollowsTheEvaluationRules) {
    const auto pay = rm::parseReelRule(readFile(kContent / "reelrules" / "rainforest_1.plist")).payouts;
    // Turns symbol names into a row, filling from the left. It takes at most five names, and
    // places left over would hold symbol id 0.
    auto ids = [](std::initializer_list<const char*> names) {
        rm::Row r{};
        int i = 0;
        for (const char* n : names) r[static_cast<size_t>(i++)] = rm::symbolId(n);
        return r;
    };
    // In the cases below, mode 0 wants an unbroken run from the left, mode 1 pays a run that ends
    // at the right, and mode 2 counts symbols anywhere. With multiple at 0 the best win alone is
    // paid; at 1 all wins are added, as in 75 + 150 + 5 = 230.
    struct Case {
        rm::Row line;
        int mode, multiple;
        bool freeSpins;
        std::int64_t payout;
    };
    const Case cases[] = {
        {ids({"H1", "H1", "W1", "H1", "L2"}), 0, 0, false, 40},     // wild fills the run: 4 x H1
        {ids({"L1", "L1", "H2", "L1", "L1"}), 0, 0, false, 0},      // broken run
        {ids({"L1", "L1", "H2", "L1", "L1"}), 2, 0, false, 15},     // anywhere: 4 x L1
        {ids({"H3", "L4", "H3", "H3", "H3"}), 1, 0, false, 25},     // right-aligned 3 x H3
        {ids({"W1", "W1", "W1", "W1", "W1"}), 0, 0, false, 1000},   // five wilds
        {ids({"W1", "W1", "W1", "H5", "L1"}), 0, 0, false, 150},    // 4 x H5 beats 3 x W1 (75)
        {ids({"W1", "W1", "W1", "H5", "L1"}), 0, 1, false, 230},    // all pay: W1 75, H5 150, L1 5 (three with the wilds)
        {ids({"H1", "W1", "H1", "L1", "L1"}), 0, 0, true, 30},      // one wild in free spins: x2
        {ids({"F1", "F1", "F1", "F1", "F1"}), 0, 0, false, 0},      // scatters never pay on a line
        {ids({"JL", "JL", "W1", "L1", "L2"}), 0, 0, false, 0},      // the jackpot symbol takes no wild
        {ids({"JL", "JL", "JL", "W1", "L2"}), 0, 0, false, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rm::linePayout(c.line, pay, c.mode, c.multiple, c.freeSpins), c.payout)
            << rm::kSymbolNames[c.line[0]] << "-" << rm::kSymbolNames[c.line[1]] << "-" << rm::kSymbolNames[c.line[2]]
            << "-" << rm::kSymbolNames[c.line[3]] << "-" << rm::kSymbolNames[c.line[4]] << " mode " << c.mode;

    // The bonus draw ranges over 0 .. n-1 at first, a missing key 0 counting nothing.
    EXPECT_DOUBLE_EQ(rm::bonusGameValue({10}), 10.0 / 3);  // the first draw is key 0, then 0 or 10
    // The three terms are the expected values of three draws. The first is over 0 or 10, worth 5.
    // The range has widened to 0, 10 or 20, worth 10, in half the cases by the second draw and in
    // three quarters by the third, giving 7.5 and 8.75. The sum 21.25 divided by 3 is about 7.083.
    EXPECT_NEAR(rm::bonusGameValue({10, 20}), (10.0 / 2 + (0.5 * 10 / 2 + 0.5 * 30.0 / 3) +
                                               (0.25 * 10 / 2 + 0.75 * 30.0 / 3)) / 3, 1e-12);
}

TEST(Content, AReelNeverShowsASpecialSymbolTwice) {
    rm::ReelRule rule = rm::parseReelRule(readFile(kContent / "reelrules" / "alice_0.plist"));
    // The untouched file has to pass first, so that the throw below can be put down to the
    // scatters placed by hand.
    EXPECT_NO_THROW(rm::computeReturn(rule));
    // Two free-spin scatters three stops apart on a 4-row reel could both show.
    for (auto& row : rule.base)
        if (row[0] == rm::kFreeSpin) row[0] = rm::symbolId("L1");
    // The scatters already on the first reel were replaced above, so these two are the only ones
    // there. A 4-row window starting at stop 0 shows stops 0 to 3 and so both of them; four stops
    // apart they could not share that window.
    rule.base[0][0] = rm::kFreeSpin;
    rule.base[3][0] = rm::kFreeSpin;
    EXPECT_THROW(rm::computeReturn(rule), std::runtime_error);
}

TEST(Content, AssetZipsHoldTheMembersTheLoadersRead) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    httplib::Client client("127.0.0.1", server.port());
    // Returns the body, or an empty string when the request fails. It records the failure without
    // ending the test; the isOpen checks on the archives do that.
    auto fetch = [&](const std::string& path) {
        auto res = client.Get(path.c_str());
        EXPECT_TRUE(res && res->status == 200) << path;
        return res ? res->body : std::string();
    };

    for (int folder : {1, 3, 12, 19}) {
        SCOPED_TRACE(folder);
        // Held in a named string so that the buffer lasts as long as the archive opened over its
        // pointer.
        const std::string bytes = fetch("/Resources/Location_" + std::to_string(folder) + ".zip");
        engine::ZipFile zip(bytes.data(), bytes.size());
        ASSERT_TRUE(zip.isOpen());
        const std::string dir = "Location_" + std::to_string(folder) + "/";
        for (const char* member : {"ReelSymbols.plist", "ReelSymbols.png", "ReelSymbols_3.plist", "ReelSymbols_3.png",
                                   "Normal_Background_PictureNatural.jpg", "Normal_Background_Cylinder.png",
                                   "Nakladka_Level.png", "games/bonusgame/bgame_bg.jpg", "games/luck/lucky.plist",
                                   "games/luck/lucky_back.jpg"})
            EXPECT_TRUE(zip.fileExists(dir + member)) << member;
        // The sheet's text is built with an explicit length, since raw member bytes need not end
        // in a zero.
        const engine::Data sheet = zip.getFileData(dir + "ReelSymbols.plist");
        const engine::Value frames = parsePlist(std::string(reinterpret_cast<const char*>(sheet.getBytes()), sheet.getSize()));
        const engine::ValueMap& names = frames.asValueMap().at("frames").asValueMap();
        for (const char* f : {"Normal_Objects_Basic_Symbol1_f1", "Normal_Objects_Wild_f1", "Normal_Objects_Wild_f1_blur",
                              "Normal_Objects_Jackpot_Pic", "Normal_Objects_Orb_blur", "Normal_Objects_Advanced_Symbol9_f3"})
            EXPECT_TRUE(names.count(f)) << f;
        const engine::Data jpg = zip.getFileData(dir + "Normal_Background_PictureNatural.jpg");
        // The size is checked before the first byte is read. A JPEG starts with the bytes FF D8.
        ASSERT_GE(jpg.getSize(), 2u);
        EXPECT_EQ(jpg.getBytes()[0], 0xFF);
        const engine::Data png = zip.getFileData(dir + "ReelSymbols.png");
        ASSERT_GE(png.getSize(), 8u);
        // A PNG signature is eight bytes long, with the letters at positions 1 to 3 behind a
        // non-text byte, hence the offset of one.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(png.getBytes()) + 1, 3), "PNG");
    }

    // World 2 holds the character pictures of the machines of rows 5 to 9 (kinds 4 to 8).
    const std::string world = fetch("/Resources/World2.zip");
    engine::ZipFile zip(world.data(), world.size());
    ASSERT_TRUE(zip.isOpen());
    for (int number = 5; number <= 9; ++number)
        for (const char* state : {"lock", "unlock"}) {
            char name[64];
            std::snprintf(name, sizeof name, "World2/character_%02d_%s.png", number, state);
            EXPECT_TRUE(zip.fileExists(name)) << name;
        }
    // The first machine's picture must be absent, which shows that the archive is limited to its
    // own world's machines and is not a bundle of all of them.
    EXPECT_FALSE(zip.fileExists("World2/character_01_unlock.png"));
}

// The zips hold what the game's placeholder manifest lists under the locations' and worlds'
// folders, at its sizes: a picture read out of a downloaded zip is the size of the one the engine
// makes up, and a sheet's frames stand where the engine puts them.
TEST(Content, AssetZipsAreTheManifestsPicturesAtItsSizes) {
    // The manifest is one instance for the whole process, which is why it is cleared again at the
    // end of this test.
    engine::PlaceholderManifest* manifest = engine::PlaceholderManifest::getInstance();
    ASSERT_TRUE(manifest->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" + engine::PlaceholderManifest::kFileName));
    const assetmembers::Lists lists = assetmembers::fromManifest(*manifest);
    ASSERT_EQ(lists.error, "");
    const char* rerun = "; run devserver_assetmembers after changing resources/placeholders.txt";
    // The member lists are compared as whole texts, so a changed order or line ending fails just
    // as a changed size does.
    EXPECT_EQ(readFile(kContent / "assets" / "location_members.txt"), lists.location) << rerun;
    EXPECT_EQ(readFile(kContent / "assets" / "world_members.txt"), lists.world) << rerun;

    devserver::DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    httplib::Client client("127.0.0.1", server.port());
    auto res = client.Get("/Resources/Location_3.zip");
    ASSERT_TRUE(res && res->status == 200);
    engine::ZipFile zip(res->body.data(), res->body.size());
    ASSERT_TRUE(zip.isOpen());
    // A member that is missing or can't be decoded yields a default Size, so it shows up below as
    // a size mismatch under the member's name.
    auto pictureSize = [&](const std::string& member) {
        const engine::Data bytes = zip.getFileData(member);
        engine::Image image;
        if (bytes.isNull() || !image.initWithImageData(bytes.getBytes(), bytes.getSize())) return engine::Size();
        return engine::Size(static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight()));
    };
    int pictures = 0;
    for (const auto& entry : manifest->images()) {
        // rfind with position 0 tests whether the name starts with the prefix, without searching
        // the rest of it.
        if (entry.name.rfind(assetmembers::kLocationPrefix, 0) != 0) continue;
        // The shared prefix is swapped for the real folder. Looking the result up with findImage
        // also checks that the manifest resolves a concrete member name to the right entry.
        const std::string member = "Location_3/" + entry.name.substr(std::string(assetmembers::kLocationPrefix).size());
        EXPECT_EQ(pictureSize(member), manifest->findImage(member)->size) << member;
        ++pictures;
    }
    // Guards against an empty pass: if the prefix matched nothing, the loop above would have
    // compared nothing.
    EXPECT_GE(pictures, 8);
    const engine::PlaceholderManifest::Sheet* reels = manifest->findSheet("Location_3/ReelSymbols_3.plist");
    ASSERT_NE(reels, nullptr);
    const engine::Data sheet = zip.getFileData("Location_3/ReelSymbols_3.plist");
    const engine::Value root = parsePlist(std::string(reinterpret_cast<const char*>(sheet.getBytes()), sheet.getSize()));
    const engine::ValueMap& frames = root.asValueMap().at("frames").asValueMap();
    EXPECT_EQ(frames.size(), reels->frames.size());
    // A sheet holds indices into the manifest's common frame list, not the frames themselves. The
    // equal counts above, together with finding each name here, rule out extra frames in the
    // archive's sheet.
    for (int i : reels->frames) {
        const engine::PlaceholderManifest::Frame& f = manifest->frames()[i];
        ASSERT_TRUE(frames.count(f.name)) << f.name;
        char rect[96];
        // Built exactly as the plist writes it, such as {{10,20},{30,40}}, because the comparison
        // is between strings: a space or a decimal point would fail it.
        std::snprintf(rect, sizeof rect, "{{%d,%d},{%d,%d}}", static_cast<int>(f.rect.origin.x),
                      static_cast<int>(f.rect.origin.y), static_cast<int>(f.rect.size.width),
                      static_cast<int>(f.rect.size.height));
        EXPECT_EQ(frames.at(f.name).asValueMap().at("frame").asString(), rect) << f.name;
    }
    manifest->clear();
}

// The reel rules and the bonus-game list come over getNewReelRule and getBonusGameName as the files hold them.
TEST(Content, ServerHandsOutTheFilesAsTheyAre) {
    devserver::DevServer server;
    ASSERT_TRUE(server.start()) << server.lastError();
    devserver_test::Api api(server);
    devserver_test::Answer list = api.call("getBonusGameName?index=6");
    ASSERT_TRUE(list.ok());
    EXPECT_EQ(list.str("data"), readFile(kContent / "bonus_games.plist"));
    const auto keys = themeKeys();
    for (size_t kind = 0; kind < keys.size(); ++kind) {
        devserver_test::Answer rules = api.call("getNewReelRule?themeName=" + keys[kind] + "&paidUser=1");
        ASSERT_TRUE(rules.ok()) << keys[kind];
        // The location is the theme's position in the bonus-game list, counted from 0.
        EXPECT_EQ(rules.integer("location"), static_cast<long long>(kind));
        EXPECT_EQ(rules.integer("location_type"), 1);
        // The answer carries the three files as data0, data1 and data2, in the order of their file
        // numbers.
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(rules.str(("data" + std::to_string(j)).c_str()),
                      readFile(kContent / "reelrules" / (keys[kind] + "_" + std::to_string(j) + ".plist")));
    }
}

// Works out the layout from positions.plist by arithmetic alone; nothing is drawn. A change to the
// symbol sizes or spaces has to stay within the ranges checked here.
TEST(Content, ReelGeometryCentresTheReelsAndFitsTheRows) {
    const engine::Value root = parsePlist(readFile(fs::path(SLOTGAME_RESOURCES_DIR) / "positions.plist"));
    const engine::ValueMap& m = root.asValueMap();
    for (int k = 1; k <= 4; ++k) {
        const std::string n = std::to_string(k);
        ASSERT_TRUE(m.count("symbolSize" + n) && m.count("symbolVerticalSpace" + n)) << k;
        EXPECT_GT(m.at("symbolSize" + n).asValueMap().at("Height").asDouble(), 0);
    }
    ASSERT_TRUE(m.count("reelSize") && m.count("symbolHorizontalSpace"));
    // In the 1152 x 784 layout: reel i at 0.175 W + i x place, so reel 2 on the centre line.
    const double W = 1152, H = 784;
    const double place = m.at("symbolSize4").asValueMap().at("Width").asDouble() * 2.05 +
                         m.at("symbolHorizontalSpace").asDouble();
    // 0.175 W is 201.6 and the centre is 576, so the place has to be 187.2, give or take 0.5.
    EXPECT_NEAR(0.175 * W + 2 * place, W / 2, 1.0);
    // Rows from 0.82 H down, ending above the interface (the lowest eighth of the window).
    for (int rows : {3, 4}) {
        const engine::ValueMap& size = m.at("symbolSize" + std::to_string(rows)).asValueMap();
        const double pitch = size.at("Height").asDouble() * 2 + m.at("symbolVerticalSpace" + std::to_string(rows)).asDouble();
        // The rows start at 642.88 and have to end between 98 and 196. That allows a pitch of
        // about 149 to 181.6 with 3 rows and about 111.7 to 136.2 with 4.
        EXPECT_GT(0.82 * H - rows * pitch, H / 8) << rows;
        EXPECT_LT(0.82 * H - rows * pitch, H / 4) << rows;
    }
}

}  // namespace
