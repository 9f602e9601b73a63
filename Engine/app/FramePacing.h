#pragma once
// How a window's frame loop waits between frames. The wait is asleep, never a busy loop, so an idle
// menu leaves the processor to the rest of the machine (and the battery).

namespace eng {

class FramePacer {
  public:
    // `vsyncHz`: the display's refresh when the driver paces presents to it; 0 without vsync.
    explicit FramePacer(int vsyncHz) : vsyncHz_(vsyncHz > 0 ? vsyncHz : 0) {}

    // Seconds to sleep after a frame that began at `frameStart` (`now` on the same clock) so that
    // frames come 1 / targetFps apart; 0 when the frame already took that long or there is no
    // target. While presents wait for the display and the target is no slower than its refresh,
    // the present is the wait: sleeping as well would aim at the same moment twice and miss every
    // other refresh. A driver that says it waits and does not (frames keep coming far faster
    // than the refresh) is not relied on again. A frame that was not `presented` (its picture
    // was already on the screen) waited for nothing: it sleeps to the next refresh at the most.
    double SleepSeconds(double frameStart, double now, int targetFps, bool presented = true);

    // Presents wait for the display, as far as the frames so far show.
    bool PacedByDisplay() const { return vsyncHz_ > 0; }

    // Frames in a row far under one refresh apart after which vsync counts as absent.
    static constexpr int kUnpacedFramesToGiveUp = 10;

  private:
    int vsyncHz_;
    double lastStart_ = -1;
    int unpacedFrames_ = 0;
};

} // namespace eng
