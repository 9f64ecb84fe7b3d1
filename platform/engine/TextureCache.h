#pragma once
// Textures by key (the image path). addImage gives the cached texture of a path, loading it on
// first use; an image that cannot be loaded gives a placeholder texture of the fixed size
// Texture2D::kPlaceholderWidth x kPlaceholderHeight, cached under the path, and one log line.
#include <map>
#include <string>

#include "engine/Ref.h"

namespace engine {

class Texture2D;

class TextureCache : public Ref {
public:
    static TextureCache* getInstance();

    // nullptr only for an empty path.
    Texture2D* addImage(const std::string& path);
    Texture2D* getTextureForKey(const std::string& key) const;
    // Caches a texture under a key (replacing what the key held).
    void addTexture(const std::string& key, Texture2D* texture);
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    // The shared stand-in for a sprite frame that was asked for by name and not found.
    Texture2D* getPlaceholderTexture();

private:
    TextureCache() = default;
    ~TextureCache() override;
    // Makes the texture of an image path (a placeholder when the image cannot be read).
    Texture2D* loadTexture(const std::string& path);

    std::map<std::string, Texture2D*> _textures;  // retained
    Texture2D* _placeholder = nullptr;            // retained
};

}  // namespace engine
