#pragma once
// A snapshot of everything under a folder (what each entry is, its inode, times and bytes, where
// each link leads), for the tests that show the game left a place exactly as it found it.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace test {

inline std::string EntryState(const std::filesystem::path& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "absent";
    std::ostringstream out;
    out << "mode " << st.st_mode << " inode " << st.st_ino << " device " << st.st_rdev << " size "
        << st.st_size << " written " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec;
    if (S_ISLNK(st.st_mode)) {
        std::error_code ec;
        out << " -> " << std::filesystem::read_symlink(path, ec).string();
    } else if (S_ISREG(st.st_mode)) {
        std::ifstream in(path, std::ios::binary);
        out << " bytes " << in.rdbuf();
    }
    return out.str();
}

inline std::map<std::string, std::string> FolderState(const std::filesystem::path& dir) {
    std::map<std::string, std::string> state;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        state[it->path().lexically_relative(dir).string()] = EntryState(it->path());
    state["."] = EntryState(dir);
    return state;
}

} // namespace test
