#pragma once
// The layers of the tree and a reader of every #include that names the ones that point up.
//
//   platform   platform/ (included as "engine/..." and "bridge/...")
//   core       catalogue/, state/
//   screens    slot/, lobby/, bonus/, lucky/, daily/, store/
//   top        app/ (the executable and the headless player)
//   apart      devserver/ (the local game server)
//
// A layer includes its own and the ones below it; the screens reach each other; only the top
// includes the top; the server and the game include nothing of each other (the top may include
// the server). An include is placed by the file it names: a quoted include found next to the
// including file by that file, any other by its first folder; names outside the layers (the
// system's, the libraries') are not checked.
#include <filesystem>
#include <string>
#include <vector>

namespace layering {

struct Violation {
    std::string file;     // relative to the root, with '/'
    int line = 0;         // 1-based
    std::string include;  // as written between the quotes or brackets
    std::string message;  // "core includes screens"
};

// Every include of every source file (.h, .hpp, .cpp, .cc, .inl) under the layered folders of
// the root that points where its layer may not, in file then line order.
std::vector<Violation> checkTree(const std::filesystem::path& root);

// "file:line: message (\"include\")"
std::string describe(const Violation& v);

}  // namespace layering
