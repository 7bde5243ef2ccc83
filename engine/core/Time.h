#pragma once
// Game time (scaled by timeScale), real time, frame time and frame count.
namespace eng {

namespace detail {
struct TimeState {
    double gameTime = 0.0;
    float delta = 0.0f;
    float unscaledDelta = 0.0f;
    double realTime = 0.0;
    float fixedDelta = 0.02f;
    double fixedTime = 0.0;
    float timeScale = 1.0f;
    float maxDelta = 1.0f / 3.0f;
    long frameCount = 0;
    int targetFrameRate = 60;
    bool inFixed = false;
};
}  // namespace detail

class Time {
public:
    static float GameTime() { return static_cast<float>(s_.gameTime); }              // seconds of game time
    static float DeltaTime() { return s_.inFixed ? s_.fixedDelta : s_.delta; }
    static float UnscaledDeltaTime() { return s_.unscaledDelta; }
    static float RealTime() { return static_cast<float>(s_.realTime); }              // unscaled seconds since start
    static float FixedDeltaTime() { return s_.fixedDelta; }
    static float TimeScale() { return s_.timeScale; }
    static void SetTimeScale(float scale) { s_.timeScale = scale < 0.0f ? 0.0f : scale; }
    static long FrameCount() { return s_.frameCount; }
    static int TargetFrameRate() { return s_.targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_.targetFrameRate = fps; }
    static float MaximumDeltaTime() { return s_.maxDelta; }

    // Engine side: advances the clocks by one frame of `realDelta` seconds.
    static void BeginFrame(float realDelta);
    static void SetInFixedStep(bool inFixed) { s_.inFixed = inFixed; }
    static void AdvanceFixedTime(float dt) { s_.fixedTime += dt; }
    static float FixedTime() { return static_cast<float>(s_.fixedTime); }
    // Full-precision clocks for schedulers: float sums of 1/60 drift within a minute.
    static double GameTimeExact() { return s_.gameTime; }
    static double RealTimeExact() { return s_.realTime; }
    static void Reset();

private:
    static inline detail::TimeState s_{};
};

}  // namespace eng
