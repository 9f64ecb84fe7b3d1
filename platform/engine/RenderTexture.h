#pragma once
// An off-screen texture that nodes are drawn into, shown by its sprite.
//
//   rt->beginWithClear(0, 0, 0, 0);   // or clear(...) alone, or begin() to draw over what is there
//   child->visit();                   // stand-alone visits start in the texture's space: a node
//   mask->visit();                    // at (x, y) lands on texture pixel (x, y), bottom left first
//   rt->end();
//   rt->visit(renderer, parentTransform, flags);   // or as a child: its sprite is drawn
//
// Headless, the texture holds what was drawn into it as draw commands: the clear colour and the
// commands recorded between begin and end since the last clear (getCommands(), in texture
// coordinates, `target` = the texture's target id), with their blend functions. These commands are
// taken out of the frame's draw record; the record shows the render texture's sprite instead, as a
// Quad whose texture key (getTextureKey()) leads back to the render texture (findByTextureKey).
//
// Pixels (newImage, saveToFile) come from the rasteriser set with setRasterizer; without one the
// software renderer (SoftwareRenderer.h) draws the clear colour and the commands.
//
// The node's content size is the texture's size and its anchor the middle, so its position is the
// centre of the shown texture.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Image;
class Sprite;
class Texture2D;

enum class PixelFormat { RGBA8888, RGB888, RGBA4444, RGB565, A8, I8, AI88 };

class RenderTexture : public Node {
public:
    enum class Format { JPEG, PNG };
    // Fills rgba (width x height x 4 bytes, rows from the top) with the texture's pixels.
    using Rasterizer = std::function<bool(const RenderTexture& texture, std::vector<uint8_t>& rgba)>;

    // nullptr for a size that is not positive.
    static RenderTexture* create(int width, int height, PixelFormat format = PixelFormat::RGBA8888,
                                 unsigned int depthStencilFormat = 0);
    bool initWithWidthAndHeight(int width, int height, PixelFormat format, unsigned int depthStencilFormat = 0);
    ~RenderTexture() override;

    // ---- drawing into it ----
    void begin();
    void beginWithClear(float r, float g, float b, float a);
    void end();
    // Clears to a colour (drops everything drawn so far).
    void clear(float r, float g, float b, float a);
    bool isDrawing() const { return _drawing; }

    // ---- what it holds ----
    const Color4F& getClearColor() const { return _clearColor; }
    const std::vector<DrawCommand>& getCommands() const { return _commands; }
    // How many begin/end passes since the last clear.
    int getPassCount() const { return _passes; }

    Sprite* getSprite() const { return _sprite; }
    Texture2D* getTexture() const { return _texture; }
    const std::string& getTextureKey() const { return _textureKey; }
    int getTargetId() const { return _targetId; }
    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    PixelFormat getPixelFormat() const { return _format; }
    unsigned int getDepthStencilFormat() const { return _depthStencilFormat; }

    // ---- pixels ----
    static void setRasterizer(Rasterizer rasterizer);
    // A new image of the texture (the caller releases it); nullptr when the rasteriser fails.
    Image* newImage() const;
    // Writes a PNG or JPEG (by Format, or by the name's extension: ".jpg"/".jpeg" JPEG, else PNG)
    // to the writable path + fileName (an absolute fileName as it stands). isRGBA keeps alpha in a
    // PNG. False (with a log line) when it cannot be written.
    bool saveToFile(const std::string& fileName, bool isRGBA = true);
    bool saveToFile(const std::string& fileName, Format format, bool isRGBA = true);

    // The live render texture whose sprite draws with this texture key, or nullptr.
    static RenderTexture* findByTextureKey(const std::string& key);

private:
    std::string fullPathFor(const std::string& fileName) const;

    int _width = 0, _height = 0;
    PixelFormat _format = PixelFormat::RGBA8888;
    unsigned int _depthStencilFormat = 0;
    int _targetId = 0;
    std::string _textureKey;
    Texture2D* _texture = nullptr;  // retained
    Sprite* _sprite = nullptr;      // a child
    bool _drawing = false;
    Color4F _clearColor{0, 0, 0, 0};
    std::vector<DrawCommand> _commands;
    int _passes = 0;
};

}  // namespace engine
