#pragma once
// Textures by key. addImage gives the cached texture of an image file, loading it on first use:
// a file found through the search paths is decoded (PNG or JPEG, its real size) and cached under
// its resolved full path; an image that cannot be found or decoded gives a placeholder texture,
// cached under the path as asked, of the size the placeholder manifest (PlaceholderManifest)
// gives the path; a path the manifest lacks gets the fixed size Texture2D::kPlaceholderWidth x
// kPlaceholderHeight, one log line, and is reported to the PlaceholderMissRecorders. Images decoded elsewhere (zip members) are cached under the key their
// caller gives. Look-ups by key accept the name as asked or its resolved path.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class Image;
class Texture2D;

class TextureCache : public Ref {
public:
    static TextureCache* getInstance();

    // nullptr only for an empty path.
    Texture2D* addImage(const std::string& path);
    // A texture made from a decoded image, cached under the key; the texture already cached under
    // the key when there is one. nullptr for no image or an empty key.
    Texture2D* addImage(Image* image, const std::string& key);
    // Loads the image on the next frame (the main thread) and then calls back with its texture.
    // When the texture is already cached the callback runs at once, inside this call.
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    // Drops the callbacks still waiting for a path (or all of them); their loads do not happen.
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();

    Texture2D* getTextureForKey(const std::string& key) const;
    // Caches a texture under a key (replacing what the key held).
    void addTexture(const std::string& key, Texture2D* texture);
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Releases every texture that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    // The shared stand-in for a sprite frame that was asked for by name and not found.
    Texture2D* getPlaceholderTexture();

private:
    TextureCache() = default;
    ~TextureCache() override;
    // Makes the texture of an image file (a placeholder when the image cannot be read).
    Texture2D* loadTexture(const std::string& path, const std::string& fullPath);
    // The key a path is cached under: its resolved full path, or the path itself when not found.
    std::string keyForPath(const std::string& path, std::string* fullPath = nullptr) const;
    void finishAsync(unsigned int id);

    struct AsyncLoad {
        unsigned int id;
        std::string path;
        std::function<void(Texture2D*)> callback;
    };

    std::map<std::string, Texture2D*> _textures;  // retained
    Texture2D* _placeholder = nullptr;            // retained
    std::vector<AsyncLoad> _asyncLoads;
    unsigned int _nextAsyncId = 0;
};

}  // namespace engine
