#include "engine/RenderTexture.h"

#include <map>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/SoftwareRenderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {
int g_nextTargetId = 1;

std::map<std::string, RenderTexture*>& registry() {
    static std::map<std::string, RenderTexture*> live;
    return live;
}

RenderTexture::Rasterizer& rasterizer() {
    static RenderTexture::Rasterizer r;
    return r;
}

bool endsWith(const std::string& s, const char* suffix) {
    std::string x(suffix);
    if (s.size() < x.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        char c = s[s.size() - x.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != x[i]) return false;
    }
    return true;
}
}  // namespace

RenderTexture* RenderTexture::create(int width, int height, PixelFormat format, unsigned int depthStencilFormat) {
    auto* rt = new RenderTexture();
    if (rt->initWithWidthAndHeight(width, height, format, depthStencilFormat)) {
        rt->autorelease();
        return rt;
    }
    delete rt;
    return nullptr;
}

bool RenderTexture::initWithWidthAndHeight(int width, int height, PixelFormat format, unsigned int depthStencilFormat) {
    if (width <= 0 || height <= 0) {
        log("RenderTexture: a %dx%d texture cannot be made", width, height);
        return false;
    }
    if (!Node::init()) return false;
    _width = width;
    _height = height;
    _format = format;
    _depthStencilFormat = depthStencilFormat;
    _targetId = g_nextTargetId++;
    _textureKey = "RenderTexture#" + std::to_string(_targetId);
    _texture = new Texture2D();
    _texture->initWithSize(width, height);
    _texture->setPath(_textureKey);
    _sprite = Sprite::createWithTexture(_texture);
    _sprite->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    _sprite->setPosition(width / 2.0f, height / 2.0f);
    addChild(_sprite);
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    setAnchorPoint(Vec2(0.5f, 0.5f));
    registry()[_textureKey] = this;
    return true;
}

RenderTexture::~RenderTexture() {
    if (_drawing) log("RenderTexture: destroyed between begin and end");
    if (!_textureKey.empty()) registry().erase(_textureKey);
    if (_texture) _texture->release();
}

void RenderTexture::begin() {
    if (_drawing) {
        log("RenderTexture: begin while already drawing; ignored");
        return;
    }
    _drawing = true;
    Director::getInstance()->getRenderer()->beginCapture(_targetId);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (_drawing) {
        log("RenderTexture: begin while already drawing; ignored");
        return;
    }
    _clearColor = Color4F(clampf(r, 0, 1), clampf(g, 0, 1), clampf(b, 0, 1), clampf(a, 0, 1));
    _commands.clear();
    _passes = 0;
    begin();
}

void RenderTexture::end() {
    if (!_drawing) {
        log("RenderTexture: end without begin; ignored");
        return;
    }
    _drawing = false;
    std::vector<DrawCommand> drawn = Director::getInstance()->getRenderer()->endCapture();
    int base = static_cast<int>(_commands.size());
    for (DrawCommand& c : drawn) {
        c.index += base;
        _commands.push_back(std::move(c));
    }
    ++_passes;
}

void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

void RenderTexture::setRasterizer(Rasterizer r) { rasterizer() = std::move(r); }

Image* RenderTexture::newImage() const {
    std::vector<uint8_t> rgba(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4);
    if (rasterizer()) {
        if (!rasterizer()(*this, rgba) || rgba.size() != static_cast<size_t>(_width) * _height * 4) {
            log("RenderTexture: the rasteriser could not draw %s", _textureKey.c_str());
            return nullptr;
        }
    } else if (!SoftwareRenderer::rasterize(*this, rgba)) {
        // Without a rasteriser of its own the software renderer draws the clear colour and the commands.
        log("RenderTexture: the software renderer could not draw %s", _textureKey.c_str());
        return nullptr;
    }
    auto* image = new Image();
    if (!image->initWithRawData(rgba.data(), rgba.size(), _width, _height, true)) {
        image->release();
        return nullptr;
    }
    return image;
}

std::string RenderTexture::fullPathFor(const std::string& fileName) const {
    FileUtils* fu = FileUtils::getInstance();
    return fu->isAbsolutePath(fileName) ? fileName : fu->getWritablePath() + fileName;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA) {
    bool jpeg = endsWith(fileName, ".jpg") || endsWith(fileName, ".jpeg");
    return saveToFile(fileName, jpeg ? Format::JPEG : Format::PNG, isRGBA);
}

bool RenderTexture::saveToFile(const std::string& fileName, Format format, bool isRGBA) {
    if (fileName.empty()) {
        log("RenderTexture: saveToFile needs a file name");
        return false;
    }
    std::string path = fullPathFor(fileName);
    // The image writer picks the format by extension.
    bool jpegName = endsWith(path, ".jpg") || endsWith(path, ".jpeg");
    bool pngName = endsWith(path, ".png");
    if (format == Format::JPEG && !jpegName) path += ".jpg";
    if (format == Format::PNG && !pngName) path += ".png";
    Image* image = newImage();
    if (!image) return false;
    bool ok = image->saveToFile(path, format == Format::JPEG || !isRGBA);
    image->release();
    if (!ok) log("RenderTexture: could not write \"%s\"", path.c_str());
    return ok;
}

RenderTexture* RenderTexture::findByTextureKey(const std::string& key) {
    auto it = registry().find(key);
    return it == registry().end() ? nullptr : it->second;
}

}  // namespace engine
