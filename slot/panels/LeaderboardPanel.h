#pragma once
// The tournament board at the left edge of the slot screen: the time left, the player's place, the
// prize pool and three rows of a list (the places up to the player's own, the top three, or the
// three prize shares), fetched from the game server ("getTournamentInfo"). Mostly off-screen; a
// tap on its edge slides it in or out. The slot screen creates it (addLeaderboardPanel).
#include <string>
#include <string_view>
#include <vector>

#include "engine/Sprite.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
}  // namespace engine

// One place of the standings (or, in the payout list, one prize).
struct tournamentUser {
    std::string userId;
    std::string photoUrl;  // "null" when the server sent null
    double bet = 0;        // the score, or the prize in the payout list
    int rank = 0;          // 1-based place
};

namespace panels {

// What the board takes of a tournament answer. Every member is read with its kind checked; one of
// another kind counts as absent, and a place whose "userId_%d" is not a text is left out.
struct TournamentAnswer {
    bool accepted = false;  // parsed, a JSON object, "flag" not 0
    bool hasBucketId = false;
    int bucketId = 0;
    bool hasPayout = false;
    double payout = 0;
    int myOrder = 0;        // the player's place among the listed ones; 0 when not listed
    std::vector<tournamentUser> users;  // places 1..15 that are present, in place order
};
TournamentAnswer parseTournamentAnswer(std::string_view body, const std::string& playerId);

// The rows of a list mode: 0 the places from myOrder - 2 up to the player's own (only those
// present), 1 the first three users, 2 the three prize shares of the payout (70, 20 and 10 %).
std::vector<tournamentUser> leaderboardRows(const std::vector<tournamentUser>& users, int myOrder, int listMode,
                                            double payout);
// The time left as "%02d:%02d:%02d" (whole hours, then minutes and seconds); 0 for a negative time.
std::string remainTimeText(double seconds);

}  // namespace panels

class LeaderboardCell : public engine::Sprite, public NetworkLayer {
public:
    static LeaderboardCell* createCell(tournamentUser user, int mode);
    ~LeaderboardCell() override;
    using engine::Sprite::init;
    virtual bool init(int mode, tournamentUser user);

    tournamentUser user;
    int mode = 0;
    // The pad picture the row was made from.
    std::string padImage;
    engine::Label* scoreLabel = nullptr;
    engine::Sprite* photo = nullptr;
};

class LeaderboardPanel : public engine::Sprite, public NetworkLayer {
public:
    static LeaderboardPanel* create();
    ~LeaderboardPanel() override;
    void onExit() override;
    void update(float dt) override;
    bool init() override;

    // GET <API base>/getTournamentInfo?userId=<facebookId>; answered by getTournamentInfoResponse.
    void getTournamentInfo();
    void getTournamentInfoResponse(engine::HttpClient* client, engine::HttpResponse* response);
    // Applies an answer's body.
    void resetLeaderboardPanel(std::string json);
    // Rebuilds the rows for listMode.
    void updateTournamentUsers();
    void setRemainTime();
    void onClickGo(engine::Ref* sender);
    void onClickPayout(engine::Ref* sender);
    void onClickTopOrCurrent(engine::Ref* sender);

    engine::MenuItem* slideButton = nullptr;
    engine::Label* placeLabel = nullptr;
    engine::Label* timeTitleLabel = nullptr;
    engine::Label* timeSubtitleLabel = nullptr;
    engine::Label* timeLabel = nullptr;
    engine::MenuItem* payoutButton = nullptr;
    engine::Label* payoutLabel = nullptr;
    engine::MenuItem* listButton = nullptr;
    engine::Label* listButtonLabel = nullptr;
    engine::Label* headerLabel = nullptr;
    engine::Label* headerSubLabel = nullptr;
    std::vector<tournamentUser> users;
    std::vector<LeaderboardCell*> cells;
    int listMode = 0;
    int columnX = 115;

    // The row places, top to bottom.
    static constexpr float kRowY[3] = {374, 236, 98};

private:
    bool _blinking = false;
};
