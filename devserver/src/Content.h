#pragma once
// What the server hands out besides player data: the bonus-game list, the reel rules of
// every machine theme, the notification schedule and the asset zips (built on first
// request from the member lists under content/assets/).
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace devserver {

// The server's copy of the location table's facts it needs.
constexpr int kLocationRows = 25;
constexpr int kMachineKinds = 19;
// Machine kind of each location row, -1 on empty rows.
extern const int kRowKind[kLocationRows];
// Visible reel rows of each machine kind.
extern const int kKindReelRows[kMachineKinds];
// Lowest bet step of each location row and the stake of each bet step.
extern const int kMinBetStepByRow[kLocationRows];
extern const double kBetLadder[23];
// Row of a machine kind (-1 when none).
int rowOfKind(int kind);

struct BonusGame {
    std::string id;         // the theme key, `locationKeys` of the game
    std::string bonusName;  // the bonus game's display name
};

class Content {
public:
    // Reads the content directory; throws std::runtime_error with a clear message when the
    // directory or its bonus-game list is missing or malformed.
    void load(const std::string& dir);

    const std::string& dir() const { return _dir; }
    const std::string& bonusGamesPlist() const { return _bonusGamesPlist; }
    const std::vector<BonusGame>& bonusGames() const { return _bonusGames; }
    // Machine kind of a theme key, or -1.
    int kindOfTheme(const std::string& themeKey) const;
    // Reel-rule file j (0, 1, 2) of a machine kind; null when the content lacks it.
    const std::string* reelRule(int kind, int j) const;
    const std::string& notificationSchedule() const { return _notification; }

    // The zip "Location_N.zip" (N = machine kind + 1) or "WorldN.zip"; null when the
    // server has no such zip. Built once, on first request.
    std::shared_ptr<const std::string> locationZip(int folderNumber);
    std::shared_ptr<const std::string> worldZip(int worldNumber);

private:
    struct Member {
        std::string kind;  // image, sheet, particle or characters
        std::string path;
        int width = 0, height = 0;
        std::string frames;  // sheet frame set
    };
    std::string buildLocationZip(int folderNumber) const;
    std::string buildWorldZip(int worldNumber) const;

    std::string _dir;
    std::string _bonusGamesPlist;
    std::vector<BonusGame> _bonusGames;
    std::map<int, std::string> _reelRules;  // kind * 3 + j
    std::string _notification;
    std::vector<Member> _locationMembers, _worldMembers;

    std::mutex _zipMutex;
    std::map<std::string, std::shared_ptr<const std::string>> _zips;
};

// Writes a zip archive holding the given members (name, bytes) in order, into memory.
std::string writeZip(const std::vector<std::pair<std::string, std::string>>& members);

}  // namespace devserver
