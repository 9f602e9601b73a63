#include "FramePacing.h"

#include <algorithm>

namespace eng {

double FramePacer::SleepSeconds(double frameStart, double now, int targetFps, bool presented) {
    if (vsyncHz_ > 0 && presented) {
        // A waiting present puts at least one refresh between frame starts; half of one allows for
        // a late frame that caught the next refresh early.
        const bool unpaced = lastStart_ >= 0 && frameStart - lastStart_ < 0.5 / vsyncHz_;
        unpacedFrames_ = unpaced ? unpacedFrames_ + 1 : 0;
        if (unpacedFrames_ >= kUnpacedFramesToGiveUp) vsyncHz_ = 0;
    }
    lastStart_ = frameStart;
    int fps = targetFps;
    if (!presented && vsyncHz_ > 0) fps = fps > 0 ? std::min(fps, vsyncHz_) : vsyncHz_;
    if (fps <= 0) return 0;
    if (presented && vsyncHz_ > 0 && fps >= vsyncHz_) return 0;
    const double left = frameStart + 1.0 / fps - now;
    return left > 0 ? left : 0;
}

} // namespace eng
