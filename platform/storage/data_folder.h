#pragma once
// The app's private, persistent data folder: the key-value store and the app's own files live here.
// Main thread only.
//
// The program sets the folder once at start (from --data-dir); without that it is
// $XDG_DATA_HOME/slosh, or ~/.local/share/slosh when XDG_DATA_HOME is unset or not absolute. The
// folder is created (mode 0700, parents as needed) the first time something asks for a file in it.
// Paths are returned without a trailing slash.
#include <cstdint>
#include <string>
#include <string_view>

namespace pf {

class DataFolder {
public:
    // An empty path goes back to the default.
    static void SetPath(std::string path);
    static std::string DefaultPath();
    // The folder in use; does not create it.
    static const std::string& Path();
    // Creates the folder if it is missing; false when it cannot be made.
    static bool Ensure();
    // Path() + "/" + name, after Ensure().
    static std::string File(std::string_view name);
    // Grows by one on every SetPath, so that holders of open files can notice a move.
    static uint64_t generation();
};

// mkdir -p with the given mode; true when the folder exists afterwards.
bool MakeFolders(const std::string& path, unsigned mode = 0700);

}  // namespace pf
