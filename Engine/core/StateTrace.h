#pragma once
// A running hash of the simulated state, one frame at a time: for every live
// object of the simulation in scene order its active flag, transform and the
// numbers among the declared fields of its simulation components (words stay
// out), and the random source's next draw. The interface (canvases and all on
// them, see TraceRole) and drawing and sound stay out, so that a HUD or menu
// edit, or a window of another size, leaves the hash of a match as it was.
// Two runs with the same seed and script give the same hash when the
// simulation is deterministic; the first second whose hash differs is where
// they parted.
#include "OutputFile.h"

#include <cstdint>
#include <string>

namespace eng {

class Scene;

class StateHash {
  public:
    void Bytes(const void* data, size_t size);
    void U64(uint64_t v) { Bytes(&v, sizeof v); }
    void Float(float v);
    void Text(const std::string& s);
    uint64_t Value() const { return value_; }
    // Sixteen hex digits.
    static std::string Hex(uint64_t v);

  private:
    uint64_t value_ = 14695981039346656037ull; // FNV-1a 64
};

// The hash of one frame's state.
uint64_t HashSceneState(Scene& scene);

// Appends each frame's state hash to a running hash and writes a line
// "<game seconds> <frame> <running hash>" once every `linesEvery` frames and
// at the end: "end <frames> <running hash>".
class StateTrace {
  public:
    explicit StateTrace(int linesEvery);
    ~StateTrace();
    StateTrace(const StateTrace&) = delete;
    StateTrace& operator=(const StateTrace&) = delete;
    // False, with `error`, when the path cannot be written (see OutputFile).
    bool Open(const std::string& path, std::string& error) { return out_.Open(path, error); }

    void Frame(Scene& scene, double gameSeconds);
    // A line that did not reach the file: the trace is lost.
    bool Failed() const { return out_.Failed(); }
    // Writes the end line and closes the file; false, with `error`, when any line was lost.
    bool Finish(std::string& error);
    uint64_t Running() const { return running_.Value(); }

  private:
    OutputFile out_;
    int linesEvery_;
    uint64_t frames_ = 0;
    StateHash running_;
    bool finished_ = false;
};

} // namespace eng
