/*
 * Walks the layered folders under a root, picks the include lines out of each source file by
 * regular expression, and reports those whose target lies in a layer the including folder may not
 * use. The including side gets its layer from the folder being walked. The target gets its layer
 * from the file found beside the includer or else from the first part of the name, and a target
 * with no layer is skipped. The files are read as plain text, with no preprocessing.
 */
#include "IncludeLayers.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>

namespace layering {
namespace {

enum class Layer { Platform, Core, Screens, Top, Apart };

// These names end up in the violation messages, which LayeringTest compares as whole text.
const char* nameOf(Layer layer) {
    switch (layer) {
        case Layer::Platform: return "platform";
        case Layer::Core: return "core";
        case Layer::Screens: return "screens";
        case Layer::Top: return "app";
        case Layer::Apart: return "devserver";
    }
    return "?";
}

// The folders of the tree, by the first component of a path relative to the root.
struct Folder {
    const char* name;
    Layer layer;
};
// Serves twice: checkTree walks these folders, and layerOfPath places targets by them. A folder
// left out is neither scanned nor recognised when something includes it.
constexpr Folder kFolders[] = {
    {"platform", Layer::Platform}, {"catalogue", Layer::Core}, {"state", Layer::Core},
    {"slot", Layer::Screens},      {"lobby", Layer::Screens},  {"bonus", Layer::Screens},
    {"lucky", Layer::Screens},     {"daily", Layer::Screens},  {"store", Layer::Screens},
    {"app", Layer::Top},           {"devserver", Layer::Apart},
};
// Include names that start below a folder: the platform's own include root.
constexpr Folder kIncludeRoots[] = {{"engine", Layer::Platform}, {"bridge", Layer::Platform}};

// Without a slash, find gives npos and the whole path is the first component, so "vector" is
// looked up as it stands and gives nullopt.
std::optional<Layer> layerOfFirst(const std::string& path, const Folder* folders, size_t count) {
    const std::string first = path.substr(0, path.find('/'));
    for (size_t i = 0; i < count; ++i)
        if (first == folders[i].name) return folders[i].layer;
    return std::nullopt;
}

std::optional<Layer> layerOfPath(const std::string& relative) {
    return layerOfFirst(relative, kFolders, std::size(kFolders));
}

std::optional<Layer> layerOfIncludeName(const std::string& name) {
    if (auto layer = layerOfFirst(name, kIncludeRoots, std::size(kIncludeRoots))) return layer;
    return layerOfPath(name);
}

bool allowed(Layer from, Layer to) {
    switch (from) {
        case Layer::Platform: return to == Layer::Platform;
        case Layer::Core: return to == Layer::Platform || to == Layer::Core;
        case Layer::Screens: return to == Layer::Platform || to == Layer::Core || to == Layer::Screens;
        case Layer::Top: return true;
        case Layer::Apart: return to == Layer::Apart;
    }
    return false;
}

bool isSource(const std::filesystem::path& p) {
    const std::string ext = p.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

// Works on the text of the paths alone: catalogue/../lobby/WorldLayer.h becomes
// lobby/WorldLayer.h, so the target is judged by the folder it really names.
std::string relativeText(const std::filesystem::path& p, const std::filesystem::path& root) {
    return p.lexically_normal().lexically_relative(root.lexically_normal()).generic_string();
}

}  // namespace

std::vector<Violation> checkTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    // Group 1 is the opening quote or bracket, group 2 the name. The # must come first on the line
    // apart from blanks, so an include behind // does not match.
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<Violation> found;
    for (const Folder& folder : kFolders) {
        const fs::path top = root / folder.name;
        if (!fs::is_directory(top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            if (!entry.is_regular_file() || !isSource(entry.path())) continue;
            const std::string file = relativeText(entry.path(), root);
            std::ifstream in(entry.path());
            std::string text;
            for (int line = 1; std::getline(in, text); ++line) {
                std::smatch m;
                if (!std::regex_search(text, m, kInclude)) continue;
                const std::string name = m[2].str();
                std::optional<Layer> to;
                const fs::path beside = entry.path().parent_path() / name;
                if (m[1].str() == "\"" && fs::exists(beside)) {
                    const std::string target = relativeText(beside, root);
                    // A target starting with ".." lies outside the root and gets no layer, so it
                    // is not reported.
                    to = target.rfind("..", 0) == 0 ? std::nullopt : layerOfPath(target);
                } else {
                    to = layerOfIncludeName(name);
                }
                if (!to || allowed(folder.layer, *to)) continue;
                found.push_back({file, line, name, std::string(nameOf(folder.layer)) + " includes " + nameOf(*to)});
            }
        }
    }
    // Directory iteration has no fixed order, so the sort makes the report repeatable. A line
    // yields at most one violation, so file and line settle the order.
    std::sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
        return a.file != b.file ? a.file < b.file : a.line < b.line;
    });
    return found;
}

std::string describe(const Violation& v) {
    return v.file + ":" + std::to_string(v.line) + ": " + v.message + " (\"" + v.include + "\")";
}

}  // namespace layering
