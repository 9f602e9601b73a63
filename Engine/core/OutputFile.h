#pragma once
// A file that a run writes for whoever started it (a trace, a screenshot): a new file, or a regular
// file that is there already and is overwritten. A folder, device, FIFO, socket or symbolic link at
// the path is refused and left as it is. Every write is checked, the close included.
#include <cstdio>
#include <string>

namespace eng {

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // False, with `error` naming the path and the reason, when the path cannot be written.
    bool Open(const std::string& path, std::string& error);
    std::FILE* Stream() const { return file_; }
    // Marks the file as failed when `written` says a write through Stream() did not go through.
    void Check(bool written);
    bool Failed() const { return failed_; }
    // Flushes and closes; false, with `error`, when any write or the close failed.
    bool Close(std::string& error);

  private:
    std::FILE* file_ = nullptr;
    std::string path_;
    int errno_ = 0; // the first failed write's reason
    bool failed_ = false;
};

} // namespace eng
