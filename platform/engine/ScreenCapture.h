#pragma once
// Pictures of the screen, drawn by the software renderer from the director's draw record.
//
//   utils::captureScreen([](bool ok, const std::string& path) { ... }, "shot.png");
//       // the next frame, written under the writable path (an absolute name as it stands)
//
//   engine::SceneScreenshotter shots("shots");   // one line in the app: while it lives, every
//                                                // scene that becomes the running scene is
//                                                // written as shots/NNN-<scene>.png
//   shots.shootNextFrame("slot-after-first-spin");  // and a picture on demand
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class DrawRecord;
class Scene;

namespace utils {

// After the next frame has been drawn, renders it and writes it to filename: PNG, or JPEG for a
// ".jpg"/".jpeg" name; a relative name goes under FileUtils' writable path, missing folders are
// made. Then calls afterCaptured(succeeded, full path) on the main thread, in that frame. An empty
// name fails at once.
void captureScreen(const std::function<void(bool succeeded, const std::string& outputFile)>& afterCaptured,
                   const std::string& filename);

}  // namespace utils

class SceneScreenshotter {
public:
    // Pictures go into directory (made when missing; relative to the current directory).
    explicit SceneScreenshotter(const std::string& directory);
    ~SceneScreenshotter();
    SceneScreenshotter(const SceneScreenshotter&) = delete;
    SceneScreenshotter& operator=(const SceneScreenshotter&) = delete;

    // A picture of the next frame drawn, named NNN-<name>.png.
    void shootNextFrame(const std::string& name);

    const std::string& getDirectory() const { return _directory; }
    // The files written so far, in order (full paths as made from the directory).
    const std::vector<std::string>& getFiles() const { return _files; }
    // Pictures that could not be written.
    int getFailures() const { return _failures; }

    // The name a scene's picture gets: the scene's name when it has one, else its class, or for a
    // plain Scene the class of the first child the game defines (characters other than letters,
    // digits, '-', '_' and '.' become '_').
    static std::string describeScene(const Scene* scene);

private:
    void onFrame(const DrawRecord& record);
    void shoot(const DrawRecord& record, const std::string& name);

    std::string _directory;
    int _observer = 0;
    uint64_t _seenSceneChanges = UINT64_MAX;
    std::vector<std::string> _requests;
    std::vector<std::string> _files;
    int _count = 0;
    int _failures = 0;
};

}  // namespace engine
