#pragma once
// A sprite that shows a picture fetched from a URL at a fixed size: "guest1.png" until the picture
// is there, and a file cache in the writable path (name + ".jpg") so that each picture is
// downloaded once. The tournament leaderboard's rows use it for the players' photos.
//
// The name comes from the game server (a player id): a name that could not be a plain file of the
// writable path (empty, with a path separator or a control character) keeps the placeholder and
// neither reads nor writes a file.
#include <string>

#include "engine/Sprite.h"
#include "state/NetworkLayer.h"

class UrlSprite : public engine::Sprite, private NetworkLayer {
public:
    static UrlSprite* create(const std::string& name, const std::string& url, const engine::Size& size);
    using engine::Sprite::init;
    bool init(const std::string& name, const std::string& url, const engine::Size& size);
    void onExit() override;

    // GET url; the request's tag is the file name; answered by save_photo.
    void getPhoto(const std::string& url, const std::string& fileName);
    void save_photo(engine::HttpClient* client, engine::HttpResponse* response) override;

    // The size at which every picture is drawn.
    engine::Size targetSize;

    // Whether a name can name the cache file.
    static bool isCacheableName(const std::string& name);
    // The requests still in flight (0 or 1).
    size_t pendingRequests() const { return getNetworkRequests().size(); }

private:
    void showFile(const std::string& file);
};
