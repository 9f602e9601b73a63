#pragma once
// Reading the files that make up the game's data (scenes, atlases, configuration,
// scripts). Whatever sits at such a path, the game must neither stall on it nor
// read without end: only regular files are read, each up to a size limit checked
// before the first byte, and a file the data names must lie inside the folder it
// belongs to once every link on the way is followed.
#include <cstddef>
#include <string>

namespace eng {

struct DataFileRead {
    bool ok = false;
    bool missing = false; // nothing at the path (a dangling link is not missing: it is refused)
    std::string text;
    std::string why; // when not ok: "is a FIFO, not a regular file", "is larger than 4 MiB", ...
};

// Reads the regular file at `path`, of at most `maxBytes`. With a `root`, the
// file must resolve inside that folder, links included.
DataFileRead ReadDataFile(const std::string& path, size_t maxBytes, const std::string& root = "");

// Where `path` leads with every link followed, when that lies inside `root` (itself
// resolved); otherwise false with `why` saying where it leads or that it leads nowhere.
bool ResolveInside(const std::string& root, const std::string& path, std::string& resolved, std::string& why);

// "4 MiB", "512 KiB", "100 bytes": a limit as a message shows it.
std::string ByteSize(size_t bytes);

} // namespace eng
