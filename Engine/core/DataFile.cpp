/*
 * Loads a data file whole into memory, refusing what is not a regular file, lies outside a given
 * root or exceeds the size limit. ReadDataFile checks the path first, resolves it through
 * ResolveInside when there is a root, opens the resolved path, checks the open descriptor again
 * and then reads with a cap. Failures come back as a phrase in `why` that fits after a file name,
 * with the text left empty.
 */
#include "DataFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

namespace {

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string NotRegular(mode_t mode) {
    return "is " + KindOf(mode) + ", not a regular file";
}

bool RealPath(const std::string& path, std::string& out, int& error) {
    char buffer[PATH_MAX];
    if (!::realpath(path.c_str(), buffer)) {
        // Copied at once, since a later system call may overwrite errno.
        error = errno;
        return false;
    }
    out = buffer;
    return true;
}

} // namespace

std::string ByteSize(size_t bytes) {
    // A unit is used just for exact multiples: 4194304 gives "4 MiB", but 1536 gives "1536 bytes".
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool ResolveInside(const std::string& root, const std::string& path, std::string& resolved,
                   std::string& why) {
    std::string base;
    int error = 0;
    if (!RealPath(root.empty() ? "." : root, base, error)) {
        why = "lies in a folder that cannot be found (" + std::string(std::strerror(error)) + ")";
        return false;
    }
    if (!RealPath(path, resolved, error)) {
        struct stat st {};
        // realpath reports ENOENT both for a missing file and for a dangling link; lstat looks at
        // the link itself and tells them apart.
        if (error == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            why = "is a link that leads nowhere";
        else
            why = "cannot be read (" + std::string(std::strerror(error)) + ")";
        return false;
    }
    // The added slash keeps a root of /data from accepting /database/x. It also refuses the root
    // folder itself. A root of "/" skips the test, because the prefix would become "//".
    if (base != "/" && resolved.compare(0, base.size() + 1, base + "/") != 0) {
        why = "leads outside the data folder (to " + resolved + ")";
        return false;
    }
    return true;
}

DataFileRead ReadDataFile(const std::string& path, size_t maxBytes, const std::string& root) {
    DataFileRead r;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // Saved before lstat below can change errno.
        const int error = errno;
        struct stat link {};
        if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            r.why = "is a link that leads nowhere";
        } else if (error == ENOENT || error == ENOTDIR) {
            r.missing = true;
            r.why = "does not exist";
        } else {
            r.why = "cannot be read (" + std::string(std::strerror(error)) + ")";
        }
        return r;
    }
    // Looked at before opening: opening a FIFO waits for a writer, and a device may act on being opened.
    if (!S_ISREG(st.st_mode)) {
        r.why = NotRegular(st.st_mode);
        return r;
    }
    std::string target = path;
    // From here on `target` is the path with its links followed, and that is what gets opened.
    if (!root.empty() && !ResolveInside(root, path, target, r.why)) return r;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        r.why = "is larger than " + ByteSize(maxBytes);
        return r;
    }
    // Non-blocking, and checked again once open, so that a pipe swapped in meanwhile cannot stall the game.
    const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        r.why = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        return r;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        r.why = NotRegular(st.st_mode);
        ::close(fd);
        return r;
    }
    // At most one byte past the limit: a file that grows while it is read is caught too.
    r.text.resize(static_cast<size_t>(st.st_size) + 1 <= maxBytes ? static_cast<size_t>(st.st_size) + 1
                                                                  : maxBytes + 1);
    size_t got = 0;
    for (;;) {
        if (got == r.text.size()) {
            // A full buffer of maxBytes + 1 bytes proves the file too large. A 100-byte file
            // within the limit starts with 101 bytes, so the read that returns 0 needs no growth.
            if (got > maxBytes) break;
            r.text.resize(std::min(maxBytes + 1, r.text.size() * 2 + 4096));
        }
        const ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            r.why = "cannot be read (" + std::string(std::strerror(errno)) + ")";
            ::close(fd);
            r.text.clear();
            return r;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    r.text.resize(got);
    if (got > maxBytes) {
        r.text.clear();
        r.why = "is larger than " + ByteSize(maxBytes);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace eng
