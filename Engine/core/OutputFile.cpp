/*
 * Opens a regular file for writing and keeps the first failure until Close reports it.
 */
#include "OutputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace eng {

OutputFile::~OutputFile() {
    std::string ignored;
    // The message is lost here, so a caller who needs the outcome calls Close first.
    Close(ignored);
}

bool OutputFile::Open(const std::string& path, std::string& error) {
    path_ = path;
    // Not following a link, and not waiting for a reader when the path is a FIFO: the file's kind
    // is known before anything is written or truncated.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        // Saved because lstat may overwrite errno.
        const int why = errno;
        struct stat st {};
        if (why == ELOOP || (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
            error = "cannot write " + path + ": it is a symbolic link, not a file";
        else if (why == ENXIO)
            error = "cannot write " + path + ": it is a FIFO or socket, not a file";
        else
            error = "cannot write " + path + ": " + std::strerror(why);
        return false;
    }
    struct stat st {};
    // Asks about the opened descriptor, not the path, which may have come to name something else.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = "cannot write " + path + ": it is not a regular file";
        return false;
    }
    // Emptied only now that the kind is known; clearing the flags ends the non-blocking mode used
    // for opening.
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    return true;
}

void OutputFile::Check(bool written) {
    if (written || failed_) return;
    failed_ = true;
    // Only the first failure's errno is kept, so Check must directly follow the call it judges.
    errno_ = errno;
}

bool OutputFile::Close(std::string& error) {
    if (!file_) return !failed_;
    // The stream's error flag also catches earlier writes that failed without passing through
    // Check.
    Check(std::fflush(file_) == 0 && !std::ferror(file_));
    Check(std::fclose(file_) == 0);
    // The stream is gone even if fclose failed; null makes a second Close harmless.
    file_ = nullptr;
    if (failed_) error = "cannot write " + path_ + ": " + std::strerror(errno_ ? errno_ : EIO);
    return !failed_;
}

} // namespace eng
