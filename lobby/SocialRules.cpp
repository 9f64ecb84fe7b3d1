/*
 * Small rules for the social screens that keep no state of their own: they work from their
 * arguments, apart from the photo functions, which also look in the writable directory. The
 * nickname functions treat text as UTF-8 and cut it in front of a character's first byte.
 * currentPlayerPhoto() finds what savePlayerPhoto() left, so both must use the same two file
 * names.
 */
#include "lobby/SocialRules.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/TextureCache.h"
#include "engine/Utf8.h"
#include "state/JsonText.h"

using namespace engine;

SocialLoginTarget pluginLoginTarget(int origin, bool lobbyOpen, bool profileOpen, bool slotOpen) {
    if (origin >= 0 && origin <= 10) {
        // The lobby wins when both screens are open; origin 5 with just the profile open goes to
        // the profile.
        if (lobbyOpen) return SocialLoginTarget::Lobby;
        if (profileOpen) return SocialLoginTarget::Profile;
        return SocialLoginTarget::None;
    }
    if (origin >= 11 && origin <= 19 && slotOpen) return SocialLoginTarget::SlotScreen;
    return SocialLoginTarget::None;
}

SocialLoginTarget javaLoginTarget(int index, bool lobbyOpen, bool slotOpen) {
    if (index >= 1 && index <= 10) return lobbyOpen ? SocialLoginTarget::Lobby : SocialLoginTarget::None;
    if (index >= 11 && index <= 19) return slotOpen ? SocialLoginTarget::SlotScreen : SocialLoginTarget::None;
    return SocialLoginTarget::None;
}

// A count of 5 with an array of 3 gives 3; a negative count gives 0.
int invitedIdsToRead(int count, int arrayLength) { return std::max(0, std::min(count, arrayLength)); }

std::string underscoredName(std::string name) {
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

size_t codePointCount(const std::string& text) { return decodeUtf8(text).size(); }

namespace {

// The length of the longest prefix of at most `limit` bytes that ends on a character boundary.
size_t boundaryWithin(const std::string& text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // text[end] is the first byte left out; a continuation byte (10xxxxxx) there means the cut
    // falls inside a character. With limit 64 and a three-byte character at bytes 63 to 65, end
    // steps back to 63 and the whole character is dropped.
    size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return end;
}

}  // namespace

std::string nicknameAfterInsert(const std::string& current, const std::string& inserted) {
    // The length is tested before the insertion, so a name of 14 characters still takes a whole
    // paste.
    if (codePointCount(current) >= kNicknameTypedLimit) return current;
    return current + inserted.substr(0, boundaryWithin(inserted, kNicknamePasteBytes));
}

std::string nicknameAfterDelete(const std::string& current) {
    // Without this return, size() - 1 would wrap around.
    if (current.empty()) return current;
    size_t end = current.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(current[end]) & 0xC0) == 0x80) --end;
    return current.substr(0, end);
}

float nameLabelScale(const std::string& name) {
    const size_t n = codePointCount(name);
    return n > 11 ? 11.0f / static_cast<float>(n) : 1.0f;
}

bool looksLikePicture(const std::vector<char>& body) {
    if (body.empty()) return false;
    if (body.size() >= 3 && body[0] == 'G' && body[1] == 'I' && body[2] == 'F') return false;
    rapidjson::Document probe;
    return !parseJson(std::string_view(body.data(), body.size()), probe);
}

std::string currentPlayerPhoto() {
    FileUtils* files = FileUtils::getInstance();
    const std::string first = files->getWritablePath() + "mainPhoto.jpg";
    const std::string second = files->getWritablePath() + "mainPhoto1.jpg";
    if (files->isFileExist(first)) return first;
    if (files->isFileExist(second)) return second;
    return std::string();
}

std::string savePlayerPhoto(const std::vector<char>& body) {
    if (!looksLikePicture(body)) return std::string();
    auto* made = new Image();
    // RefPtr holds its own reference, so the one from new is given up at once and each return
    // below lets go of the image.
    RefPtr<Image> image(made);
    made->release();
    if (!image->initWithImageData(reinterpret_cast<const unsigned char*>(body.data()), body.size()))
        return std::string();
    FileUtils* files = FileUtils::getInstance();
    const std::string first = files->getWritablePath() + "mainPhoto.jpg";
    const std::string second = files->getWritablePath() + "mainPhoto1.jpg";
    const bool firstExists = files->isFileExist(first);
    const std::string& written = firstExists ? second : first;
    if (!image->saveToFile(written)) return std::string();
    // The old file goes only after the new one is saved, so a failed write keeps the earlier
    // picture.
    files->removeFile(firstExists ? first : second);
    // A texture cached under the name earlier would show the older picture.
    TextureCache::getInstance()->removeTextureForKey(written);
    return written;
}

std::optional<std::string> jackpotWinnerDraw(const std::function<long()>& next) {
    if (next() % 3 != 0) return std::nullopt;
    // A second number of 7 gives 10 + 7 % 5 = 12 digits, each from 1 to 9.
    const long digits = 10 + next() % 5;
    std::string name = "guest";
    for (long i = 0; i < digits; ++i) name += static_cast<char>('1' + next() % 9);
    return name;
}
