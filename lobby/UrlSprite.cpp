/*
 * Shows a placeholder, then a picture from the file cache or from the network. init decides the
 * source; a download goes through getPhoto and comes back in save_photo, which writes the file and
 * shows it from there. The request's tag carries the file name between the two, and showFile fits
 * each picture to targetSize.
 */
#include "lobby/UrlSprite.h"

#include <rapidjson/document.h>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"
#include "state/JsonText.h"

using namespace engine;

UrlSprite* UrlSprite::create(const std::string& name, const std::string& url, const Size& size) {
    return createObject<UrlSprite>(name, url, size);
}

bool UrlSprite::isCacheableName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    for (char c : name) {
        // Plain char may be signed; without the cast, the bytes of UTF-8 letters would be negative
        // and count as control characters.
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) return false;
    }
    return true;
}

bool UrlSprite::init(const std::string& name, const std::string& url, const Size& size) {
    if (!initWithFile("guest1.png")) return false;
    targetSize = size;
    // Shown again through showFile because the scale needs targetSize, which is set only now.
    showFile("guest1.png");
    if (!isCacheableName(name)) {
        if (!name.empty()) log("UrlSprite: \"%s\" cannot name a picture file; placeholder kept", name.c_str());
        return true;
    }
    const std::string fileName = name + ".jpg";
    FileUtils* files = FileUtils::getInstance();
    const std::string cached = files->getWritablePath() + fileName;
    if (files->isFileExist(cached)) {
        showFile(cached);
    } else if (url != "null") {
        getPhoto(url, fileName);
    }
    return true;
}

void UrlSprite::onExit() {
    Sprite::onExit();
    cleanNetworkRequests();
}

void UrlSprite::getPhoto(const std::string& url, const std::string& fileName) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(fileName);
    request->setResponseCallback(networkCallback(&NetworkLayer::save_photo));
    sendNetworkRequest(request);
    request->release();
}

void UrlSprite::save_photo(HttpClient*, HttpResponse* response) {
    if (!response) return;
    RefPtr<HttpRequest> request(response->getHttpRequest());
    // Done before the success checks, so a failed download does not stay listed as pending.
    removeNetworkRequest(request.get());
    if (!response->isSucceed() || !request) return;
    const std::vector<char>& body = response->responseData();
    if (body.empty()) return;
    const std::string_view text(body.data(), body.size());
    if (text.substr(0, 3) == "GIF" || text.substr(0, 7) == "{\"error") return;
    rapidjson::Document probe;
    // A body that parses as JSON is a server message, not a picture, and must not reach the cache.
    if (parseJson(text, probe)) return;
    const std::string fileName = request->getTag();
    // Cuts the four characters of ".jpg" and checks the rest again: "42.jpg" gives "42". The
    // minimum of five leaves at least one character for the name.
    if (fileName.size() < 5 || !isCacheableName(fileName.substr(0, fileName.size() - 4))) return;
    const std::string path = FileUtils::getInstance()->getWritablePath() + fileName;
    auto* image = new Image();
    // The file is written only after the image has decoded, so undecodable data never becomes a
    // cached picture.
    const bool saved = image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size()) &&
                       image->saveToFile(path, true);
    image->release();
    if (!saved) return;
    // The texture cache is keyed by path, so an older texture under this path would be shown
    // instead of the new file.
    TextureCache::getInstance()->removeTextureForKey(path);
    showFile(path);
}

void UrlSprite::showFile(const std::string& file) {
    setTexture(file);
    const Size s = getContentSize();
    // Each axis scales on its own: a 200 x 100 picture in a 50 x 50 target gets 0.25 and 0.5,
    // which fills the target without keeping proportions.
    if (s.width > 0 && s.height > 0) setScale(targetSize.width / s.width, targetSize.height / s.height);
}
