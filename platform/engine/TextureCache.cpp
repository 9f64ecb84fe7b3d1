/*
 * Keeps textures by key, with one reference of its own to each, so that a cached image is not
 * decoded again. addImage turns a path into a key, looks it up, and on a miss has loadTexture
 * decode the file or make a placeholder. Asynchronous requests wait in a list until a main queue
 * job passes them to the same addImage. Returned textures are borrowed: a caller that keeps one
 * must retain it, since the remove methods drop the cache's reference.
 */
#include "engine/TextureCache.h"

#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {

// A texture of a decoded image; pictures with alpha are premultiplied, as the engine draws them.
Texture2D* textureFromImage(const Image& image) {
    auto* texture = new Texture2D();
    bool made = false;
    if (image.hasAlpha()) {
        std::vector<uint8_t> pixels(image.getData(), image.getData() + image.getDataLen());
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            unsigned a = pixels[i + 3];
            // Adding 127 rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 =
            // 100. At alpha 255 a channel keeps its value. The alpha byte itself is left alone.
            for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * a + 127) / 255);
        }
        made = texture->initWithData(pixels.data(), image.getWidth(), image.getHeight(), true);
    } else {
        made = texture->initWithData(image.getData(), image.getWidth(), image.getHeight(), false);
    }
    if (!made) {
        texture->release();
        return nullptr;
    }
    return texture;
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

TextureCache::~TextureCache() {
    removeAllTextures();
    if (_placeholder) _placeholder->release();
}

// The key is the full path when a file is there, so different spellings that resolve to one file
// share a texture; otherwise it is the path as given. fullPath comes back empty when there is no
// file, which is how addImage and loadTexture tell the cases apart.
std::string TextureCache::keyForPath(const std::string& path, std::string* fullPath) const {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(path);
    if (!full.empty() && !files->isFileExist(full)) full.clear();
    if (fullPath) *fullPath = full;
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TextureCache: empty image path");
        return nullptr;
    }
    std::string full;
    std::string key = keyForPath(path, &full);
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    if (!full.empty() && key != path) {
        // A placeholder left from before the file was there gives way to the real picture.
        auto stale = _textures.find(path);
        // Only a placeholder is dropped; a real texture stored under this path stays. Anyone who
        // retained the placeholder goes on holding it, as it does not turn into the picture.
        if (stale != _textures.end() && stale->second->isPlaceholder()) {
            stale->second->release();
            _textures.erase(stale);
        }
    }
    // Needs no null check: loadTexture falls back to a placeholder.
    Texture2D* texture = loadTexture(path, full);
    texture->setPath(key);
    _textures[key] = texture;  // the reference from loadTexture is the cache's
    return texture;
}

// Tries the file, then a placeholder of the manifest's size, then one of the fixed size. The
// manifest is asked for the path as given, not the full path, and only the last case reports the
// image as missing.
Texture2D* TextureCache::loadTexture(const std::string& path, const std::string& fullPath) {
    if (!fullPath.empty()) {
        Image* image = new Image();
        Texture2D* texture = image->initWithImageFile(fullPath) ? textureFromImage(*image) : nullptr;
        image->release();
        if (texture) return texture;
    }
    auto* texture = new Texture2D();
    const PlaceholderManifest::Entry* e = PlaceholderManifest::getInstance()->findImage(path);
    if (e) {
        texture->initAsPlaceholder(static_cast<int>(e->size.width), static_cast<int>(e->size.height));
        // A file that is there but unreadable is worth a line even when the manifest sizes it.
        if (!fullPath.empty()) log("TextureCache: image \"%s\" not loaded; using a placeholder", path.c_str());
        return texture;
    }
    texture->initAsPlaceholder();
    log("TextureCache: image \"%s\" not loaded; using a %dx%d placeholder", path.c_str(), Texture2D::kPlaceholderWidth,
        Texture2D::kPlaceholderHeight);
    PlaceholderManifest::reportMissing("image", path);
    return texture;
}

Texture2D* TextureCache::addImage(Image* image, const std::string& key) {
    if (!image || !image->isInitialized() || key.empty()) {
        log("TextureCache: no image to add under \"%s\"", key.c_str());
        return nullptr;
    }
    // A key already in use wins and the new image is ignored, whereas addTexture replaces what the
    // key held.
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    Texture2D* texture = textureFromImage(*image);
    if (!texture) return nullptr;
    texture->setPath(key);
    _textures[key] = texture;
    return texture;
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    if (path.empty()) {
        log("TextureCache: empty image path");
        return;
    }
    auto it = _textures.find(keyForPath(path));
    if (it != _textures.end()) {
        // A cached texture is delivered before addImageAsync returns, while a load calls back
        // later from the main queue, so callers must cope with either order.
        if (callback) callback(it->second);
        return;
    }
    unsigned int id = ++_nextAsyncId;
    _asyncLoads.push_back(AsyncLoad{id, path, callback});
    // The job carries only the id. If the request is unbound in the meantime, finishAsync finds no
    // entry and neither loads nor calls back.
    MainQueue::getInstance().post([id] { TextureCache::getInstance()->finishAsync(id); });
}

void TextureCache::finishAsync(unsigned int id) {
    for (auto it = _asyncLoads.begin(); it != _asyncLoads.end(); ++it) {
        if (it->id != id) continue;
        // Taken out of the list before the load and the callback run, because the callback may add
        // or unbind requests, which would invalidate the iterator and the entry.
        AsyncLoad load = std::move(*it);
        _asyncLoads.erase(it);
        Texture2D* texture = addImage(load.path);
        if (load.callback) load.callback(texture);
        return;
    }
}

void TextureCache::unbindImageAsync(const std::string& path) {
    // Compares paths as they were requested, not keys, so the same spelling must be used; every
    // waiting request for it is dropped.
    std::erase_if(_asyncLoads, [&](const AsyncLoad& l) { return l.path == path; });
}

void TextureCache::unbindAllImageAsync() { _asyncLoads.clear(); }

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    if (it != _textures.end()) return it->second;
    if (key.empty()) return nullptr;
    // addImage stores a texture under its full path when the file exists, so a short name needs
    // this second lookup. Nothing is loaded here.
    std::string full = FileUtils::getInstance()->fullPathForFilename(key);
    if (full.empty() || full == key) return nullptr;
    it = _textures.find(full);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture || key.empty()) return;
    // Retained before the old texture is released: when both are the same object, the other order
    // could destroy it.
    texture->retain();
    auto it = _textures.find(key);
    if (it != _textures.end()) it->second->release();
    texture->setPath(key);
    _textures[key] = texture;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (!texture) return;
    // Goes through the whole map because one texture may sit under several keys, each with its own
    // reference. After a release the pointer is only compared, not followed.
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second == texture) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end() && !key.empty()) {
        std::string full = FileUtils::getInstance()->fullPathForFilename(key);
        if (!full.empty()) it = _textures.find(full);
    }
    if (it == _textures.end()) return;
    Texture2D* texture = it->second;
    _textures.erase(it);
    texture->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        // A count of 1 is the cache's own reference; a texture retained elsewhere counts higher
        // and stays.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> old;
    // Swapped out first, so the cache is already empty while the textures are being released.
    old.swap(_textures);
    for (auto& [key, texture] : old) texture->release();
}

// Made on the first call and kept outside _textures, so the remove methods leave it in place; the
// cache's destructor releases it.
Texture2D* TextureCache::getPlaceholderTexture() {
    if (!_placeholder) {
        _placeholder = new Texture2D();
        _placeholder->initAsPlaceholder();
    }
    return _placeholder;
}

}  // namespace engine
