/*
 * Renders a frame's draw record into a Canvas with the software renderer and saves the result as a
 * picture. Both ways in hang on the director's frame observers: captureScreen adds one that
 * removes itself on its first call, while a SceneScreenshotter keeps one from constructor to
 * destructor. In each observed frame the latter first shoots a scene that has newly become the
 * running one, then the names queued by shootNextFrame. Both go through shoot, which numbers the
 * pictures and sorts them into written files and failures.
 */
#include "engine/ScreenCapture.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/SoftwareRenderer.h"
#include "engine/Transition.h"

namespace engine {

namespace {

bool writePicture(const DrawRecord& record, const std::string& path) {
    size_t slash = path.find_last_of('/');
    // "shots/001-a.png" needs the folder "shots". A bare name has no folder to make, and for
    // "/a.png" the slash is at 0, so the root is left alone.
    if (slash != std::string::npos && slash > 0) {
        std::string dir = path.substr(0, slash);
        if (!FileUtils::getInstance()->isDirectoryExist(dir) && !FileUtils::getInstance()->createDirectory(dir)) {
            log("ScreenCapture: cannot make the folder %s", dir.c_str());
            return false;
        }
    }
    Canvas canvas;
    SoftwareRenderer::getInstance()->render(record, canvas);
    return canvas.saveToFile(path);
}

std::string className(const void* object, const std::type_info& type) {
    (void)object;
    int status = 0;
    // On success the name is in a malloc'ed buffer that the caller must free, hence the copy into
    // a string first. On failure the mangled name is used, and freeing null does nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::string lastComponent(const std::string& qualified) {
    size_t colon = qualified.rfind("::");
    return colon == std::string::npos ? qualified : qualified.substr(colon + 2);
}

std::string sanitize(const std::string& name) {
    std::string out;
    // Works byte by byte: "big win/2" becomes "big_win_2", and a character of several UTF-8 bytes
    // gives one '_' per byte. Names are cut at 64 bytes.
    for (char ch : name) {
        bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                  ch == '_' || ch == '.';
        out += ok ? ch : '_';
        if (out.size() >= 64) break;
    }
    // No hidden files or parent folders from a name.
    while (!out.empty() && out[0] == '.') out[0] = '_';
    return out.empty() ? "scene" : out;
}

}  // namespace

namespace utils {

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename) {
    if (filename.empty()) {
        log("captureScreen: no file name");
        if (afterCaptured) afterCaptured(false, "");
        return;
    }
    FileUtils* fu = FileUtils::getInstance();
    std::string path = fu->isAbsolutePath(filename) ? filename : fu->getWritablePath() + filename;
    Director* director = Director::getInstance();
    // The observer needs its own id to remove itself, but the id exists only once addFrameObserver
    // has returned. The lambda therefore shares this cell, which is filled in afterwards.
    auto id = std::make_shared<int>(0);
    *id = director->addFrameObserver([id, afterCaptured, path](const DrawRecord& record) {
        Director::getInstance()->removeFrameObserver(*id);
        bool ok = writePicture(record, path);
        if (afterCaptured) afterCaptured(ok, path);
    });
}

}  // namespace utils

SceneScreenshotter::SceneScreenshotter(const std::string& directory) {
    size_t end = directory.find_last_not_of('/');
    // "shots//" becomes "shots" and "/" stays "/". The empty name is tested first because the
    // search finds nothing there either, and it would otherwise turn into the root.
    if (directory.empty()) _directory = ".";
    else if (end == std::string::npos) _directory = "/";
    else _directory = directory.substr(0, end + 1);
    FileUtils* fu = FileUtils::getInstance();
    // Failure here is only logged. Every picture tries to make the folder again in writePicture,
    // and counts as a failure if that does not work.
    if (!fu->isDirectoryExist(_directory) && !fu->createDirectory(_directory))
        log("SceneScreenshotter: cannot make the folder %s", _directory.c_str());
    // The observer holds a plain this, so the destructor has to remove it before the object goes.
    _observer = Director::getInstance()->addFrameObserver([this](const DrawRecord& record) { onFrame(record); });
}

SceneScreenshotter::~SceneScreenshotter() { Director::getInstance()->removeFrameObserver(_observer); }

void SceneScreenshotter::shootNextFrame(const std::string& name) { _requests.push_back(name); }

std::string SceneScreenshotter::describeScene(const Scene* scene) {
    if (!scene) return "scene";
    if (!scene->getName().empty()) return sanitize(scene->getName());
    // typeid of the dereferenced pointer gives the object's actual class, not the static type
    // Scene.
    std::string type = className(scene, typeid(*scene));
    if (type == "engine::Scene") {
        // A plain scene holding the game's layer: name it after that layer.
        for (const Node* child : scene->getChildren()) {
            std::string childType = className(child, typeid(*child));
            // A prefix test: "engine::Layer" is passed over, "game::SlotLayer" gives "SlotLayer".
            // If no child qualifies, the result is "Scene".
            if (childType.rfind("engine::", 0) != 0) return sanitize(lastComponent(childType));
        }
    }
    return sanitize(lastComponent(type));
}

void SceneScreenshotter::onFrame(const DrawRecord& record) {
    Director* director = Director::getInstance();
    // _seenSceneChanges starts at UINT64_MAX, so a scene already running when the object is made
    // is shot too. The count is stored before the transition test, so a transition uses up its
    // change without a picture.
    if (director->getSceneChangeCount() != _seenSceneChanges) {
        _seenSceneChanges = director->getSceneChangeCount();
        Scene* scene = director->getRunningScene();
        // A transition is not a new scene: the scene it brings in is, once it runs alone.
        if (scene && !dynamic_cast<TransitionScene*>(scene)) shoot(record, describeScene(scene));
    }
    // Emptying the queue first means each name is tried once, even if its picture fails, and a
    // name added meanwhile waits for the next frame.
    std::vector<std::string> requests;
    requests.swap(_requests);
    for (const auto& name : requests) shoot(record, sanitize(name));
}

void SceneScreenshotter::shoot(const DrawRecord& record, const std::string& name) {
    char number[16];
    // The number rises for failures too, so a failed picture leaves a gap, and equal names still
    // get separate files. Three digits are a minimum: 7 gives "007-", 1000 gives "1000-".
    std::snprintf(number, sizeof number, "%03d-", ++_count);
    std::string path = _directory + "/" + number + name + ".png";
    if (writePicture(record, path)) {
        _files.push_back(path);
    } else {
        ++_failures;
        log("SceneScreenshotter: could not write %s", path.c_str());
    }
}

}  // namespace engine
