// Timed sequences and delayed calls on the simulated clock.
#include "Registry.h"
#include "TestWorld.h"

#include <cstdio>

#include <gmock/gmock.h>

using test::TestWorld;

namespace {

// Records the scene clock at each step of its sequences and calls.
class Timeline : public eng::Behaviour<Timeline> {
  public:
    std::vector<double> steps;
    std::vector<std::string> events;
    float wait = 1;

    void DeclareFields(eng::FieldVisitor& f) override { f("wait", wait); }

    eng::Sequence Ticker(int count) {
        for (int i = 0; i < count; ++i) {
            steps.push_back(Time());
            co_await eng::WaitForSeconds(wait);
        }
        events.push_back("ticker done");
    }
    eng::Sequence Frames() {
        for (int i = 0; i < 3; ++i) {
            events.push_back("frame " + std::to_string(scene().Frame()));
            co_await eng::NextFrame{};
        }
    }
    eng::Sequence Tagged(std::string name) {
        for (;;) {
            events.push_back(name);
            co_await eng::WaitForSeconds(0.5f);
        }
    }
    void Ping() { events.push_back("ping at " + std::to_string(Time())); }
    void Pong() { events.push_back("pong"); }
};
ZS_REGISTER_COMPONENT(Timeline);

const char* kScene = R"({"objects": [{"name": "T", "components": [{"type": "Timeline"}]},
                                      {"name": "U", "components": [{"type": "Timeline"}]}]})";

} // namespace

TEST(Sequences, AWaitEndsInTheFirstFrameWhoseClockReachesStartPlusWait) {
    // (fps, start frame): at 7 fps a 1 s wait from 3/7 s ends at 10/7 s (frame 10), not at exactly 1 s later.
    for (float fps : {120.0f, 60.0f, 7.0f}) {
        TestWorld w(1, fps);
        ASSERT_TRUE(w.Load(kScene));
        auto* t = w.Get<Timeline>("T");
        w.Frames(3);
        const double start = w.Now();
        t->StartSequence("Ticker", t->Ticker(3));
        ASSERT_EQ(t->steps.size(), 1u) << "the first step runs at once";
        EXPECT_DOUBLE_EQ(t->steps[0], start);
        w.RunUntil(start + 5);
        ASSERT_EQ(t->steps.size(), 3u);
        const double frame = 1.0 / fps;
        for (int i = 1; i < 3; ++i) {
            EXPECT_GE(t->steps[i] + 1e-9, t->steps[i - 1] + 1) << fps;
            EXPECT_LT(t->steps[i], t->steps[i - 1] + 1 + frame - 1e-9) << fps;
        }
        EXPECT_THAT(t->events, testing::Contains("ticker done"));
    }
}

TEST(Sequences, WaitOfOneFrameResumesInTheNextFrame) {
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene));
    auto* t = w.Get<Timeline>("T");
    w.Frame();
    t->StartSequence("Frames", t->Frames());
    w.Frames(3);
    EXPECT_THAT(t->events, testing::ElementsAre("frame 1", "frame 2", "frame 3"));
}

TEST(Sequences, StoppingOneByNameOrAllLeavesTheOthersRunning) {
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene));
    auto* t = w.Get<Timeline>("T");
    auto* u = w.Get<Timeline>("U");
    t->StartSequence("Bite", t->Tagged("bite1"));
    t->StartSequence("Bite", t->Tagged("bite2"));
    auto tint = t->StartSequence("Tint", t->Tagged("tint"));
    u->StartSequence("Bite", u->Tagged("other"));
    t->StopSequences("Bite"); // every sequence started under that name, of this component only
    w.RunUntil(0.5);
    EXPECT_THAT(t->events, testing::ElementsAre("bite1", "bite2", "tint", "tint"));
    EXPECT_THAT(u->events, testing::ElementsAre("other", "other"));
    t->StopSequence(tint);
    u->StopAllSequences();
    w.RunUntil(2);
    EXPECT_EQ(t->events.size(), 4u);
    EXPECT_EQ(u->events.size(), 2u);
}

TEST(Sequences, DieWithTheirComponent) {
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene));
    auto* t = w.Get<Timeline>("T");
    t->StartSequence("Ticker", t->Ticker(100));
    t->Invoke("Pong", &Timeline::Pong, 0.5f);
    w.scene->Destroy(w.Find("T"));
    w.Frame();
    EXPECT_EQ(w.scene->GetScheduler().RunningSequences(), 0u);
    EXPECT_EQ(w.scene->GetScheduler().PendingCalls(), 0u);
    w.RunUntil(3); // nothing touches the freed component
}

TEST(DelayedCalls, RunOnceInTheFirstFrameAtOrAfterTheirDelay) {
    TestWorld w(1, 60);
    ASSERT_TRUE(w.Load(kScene));
    auto* t = w.Get<Timeline>("T");
    t->Invoke("Ping", &Timeline::Ping, 0.25f);
    t->Invoke("Pong", &Timeline::Pong, 0.0f);
    EXPECT_THAT(w.scene->GetScheduler().PendingCallNames(t), testing::ElementsAre("Ping", "Pong"));
    w.Frame(); // frame at t = 0: the zero delay runs in this frame
    EXPECT_THAT(t->events, testing::ElementsAre("pong"));
    w.RunUntil(1);
    ASSERT_EQ(t->events.size(), 2u);
    // 0.25 s is frame 15 at 60 fps
    EXPECT_THAT(t->events[1], testing::StartsWith("ping at 0.25"));
}

TEST(DelayedCalls, ThatScheduleEachOtherNeverRunTwiceInOneFrame) {
    TestWorld w;
    ASSERT_TRUE(w.Load(kScene));
    auto* t = w.Get<Timeline>("T");
    int runs = 0;
    std::function<void()> again = [&] {
        ++runs;
        t->InvokeNamed("Again", again, 0);
    };
    t->InvokeNamed("Again", again, 0);
    w.Frames(5);
    EXPECT_EQ(runs, 5);
}

// The play clock and the interface clock: a hold stops the first from the next frame on (a hold
// asked for between frames, from the very next one); the second, and what runs on it, goes on.

namespace {

// Records both clocks at each step of its sequences and calls.
class TwoClocks : public eng::Behaviour<TwoClocks> {
  public:
    std::vector<std::string> events;

    eng::Sequence Ticker(const char* name, eng::Clock clock, float wait) {
        for (;;) {
            events.push_back(std::string(name) + " at " + Stamp(clock));
            co_await eng::WaitForSeconds(wait);
        }
    }
    eng::Sequence EveryFrame(const char* name) {
        for (;;) {
            events.push_back(std::string(name) + " frame " + std::to_string(scene().Frame()));
            co_await eng::NextFrame{};
        }
    }
    void PlayCall() { events.push_back("play call at " + Stamp(eng::Clock::Play)); }
    void InterfaceCall() { events.push_back("interface call at " + Stamp(eng::Clock::Interface)); }

  private:
    std::string Stamp(eng::Clock clock) const {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", Time(clock));
        return text;
    }
};
ZS_REGISTER_COMPONENT(TwoClocks);

struct Held {
    Held() {
        EXPECT_TRUE(w.Load(R"({"objects": [{"name": "C", "components": [{"type": "TwoClocks"}]}]})"));
        c = w.Get<TwoClocks>("C");
    }
    // A hold of `seconds` of frames, asked for and let go between frames.
    void Hold(double seconds) {
        w.scene->HoldPlayClock(true);
        w.RunUntil(w.Now() + seconds);
        w.scene->HoldPlayClock(false);
    }
    TestWorld w{1, 10}; // ten frames a second: whole-frame stamps
    TwoClocks* c = nullptr;
};

} // namespace

TEST(Clocks, AWaitOnThePlayClockGoesOnWhereItStoodAfterAHold) {
    Held h;
    h.c->StartSequence("Tick", h.c->Ticker("tick", eng::Clock::Play, 1));
    h.w.RunUntil(0.5);
    h.Hold(30); // the frames from 0.6 to 30.5 s are held
    h.w.RunUntil(31.6);
    // 0.6 s played before the hold, 0.4 s after it: the wait ends at 1 s of play.
    EXPECT_THAT(h.c->events, testing::ElementsAre("tick at 0.000", "tick at 1.000"));
    EXPECT_NEAR(h.w.scene->Time(eng::Clock::Play), 1.6, 1e-6);
}

TEST(Clocks, ADelayedCallKeepsToItsOwnClock) {
    struct Case {
        const char* what;
        eng::Clock clock;
        double ranAt;      // scene time, with the frames from 0.4 to 1.3 s held
        const char* event; // stamped with its own clock
    };
    const Case cases[] = {
        {"the play clock: the 0.5 s call comes 1 s late", eng::Clock::Play, 1.5, "play call at 0.500"},
        {"the interface clock: on time, whatever the hold", eng::Clock::Interface, 0.5,
         "interface call at 0.500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Held h;
        const bool play = c.clock == eng::Clock::Play;
        h.c->Invoke("Call", play ? &TwoClocks::PlayCall : &TwoClocks::InterfaceCall, 0.5f, c.clock);
        double ranAt = -1;
        while (h.w.Now() < 2.5) {
            h.w.scene->HoldPlayClock(h.w.Now() > 0.25 && h.w.Now() < 1.25); // the next frame's
            h.w.Frame();
            if (ranAt < 0 && !h.c->events.empty()) ranAt = h.w.Now();
        }
        EXPECT_NEAR(ranAt, c.ranAt, 1e-6);
        EXPECT_THAT(h.c->events, testing::ElementsAre(c.event));
    }
}

TEST(Clocks, AHeldFrameResumesNothingOnThePlayClockAndEverythingOnTheInterfaceClock) {
    Held h;
    h.w.Frame(); // frame 1
    h.c->StartSequence("Play", h.c->EveryFrame("play"));
    h.c->StartSequence("Ui", h.c->EveryFrame("ui"), eng::Clock::Interface);
    h.w.scene->HoldPlayClock(true);
    h.w.Frames(3);
    h.w.scene->HoldPlayClock(false);
    h.w.Frame(); // frame 5 runs again
    EXPECT_THAT(h.c->events, testing::ElementsAre("play frame 1", "ui frame 1", "ui frame 2", "ui frame 3",
                                                  "ui frame 4", "play frame 5", "ui frame 5"));
    EXPECT_EQ(h.w.scene->DeltaTime(eng::Clock::Interface), h.w.Dt());
    EXPECT_EQ(h.w.scene->DeltaTime(eng::Clock::Play), h.w.Dt());
    h.w.scene->HoldPlayClock(true);
    h.w.Frame();
    EXPECT_EQ(h.w.scene->DeltaTime(eng::Clock::Play), 0);
    EXPECT_EQ(h.w.scene->DeltaTime(eng::Clock::Interface), h.w.Dt());
}
