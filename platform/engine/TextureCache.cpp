#include "engine/TextureCache.h"

#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache* cache = new TextureCache();
    return cache;
}

TextureCache::~TextureCache() {
    removeAllTextures();
    if (_placeholder) _placeholder->release();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TextureCache: empty image path");
        return nullptr;
    }
    auto it = _textures.find(path);
    if (it != _textures.end()) return it->second;
    Texture2D* texture = loadTexture(path);
    texture->setPath(path);
    _textures[path] = texture;  // the reference from loadTexture is the cache's
    return texture;
}

Texture2D* TextureCache::loadTexture(const std::string& path) {
    auto* texture = new Texture2D();
    texture->initAsPlaceholder();
    log("TextureCache: image \"%s\" not loaded; using a %dx%d placeholder", path.c_str(), Texture2D::kPlaceholderWidth,
        Texture2D::kPlaceholderHeight);
    return texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture || key.empty()) return;
    texture->retain();
    auto it = _textures.find(key);
    if (it != _textures.end()) it->second->release();
    texture->setPath(key);
    _textures[key] = texture;
}

void TextureCache::removeAllTextures() {
    std::map<std::string, Texture2D*> old;
    old.swap(_textures);
    for (auto& [key, texture] : old) texture->release();
}

Texture2D* TextureCache::getPlaceholderTexture() {
    if (!_placeholder) {
        _placeholder = new Texture2D();
        _placeholder->initAsPlaceholder();
    }
    return _placeholder;
}

}  // namespace engine
