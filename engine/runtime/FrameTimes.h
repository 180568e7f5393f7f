#pragma once
// What each frame of a run cost, for its worst frame and percentiles: the frame thread's CPU
// time, which another process on the machine does not inflate, and the wall time in total.
// Frames that load a scene are counted apart: a load is expected to take long.
#include <cstdint>
#include <vector>

namespace engine {

class FrameTimes {
public:
    // The frame thread's CPU time so far, in seconds.
    static double threadSeconds();

    // One frame's CPU and wall time; `loading` when it was part of a scene load.
    void add(double cpu, double wall, bool loading);

    int64_t frames() const { return int64_t(times_.size()) + loads_; }
    int64_t loads() const { return loads_; }
    double cpu() const { return cpu_; }    // seconds, every frame
    double wall() const { return wall_; }  // seconds, every frame
    double slowestLoad() const { return slowestLoad_; }
    // CPU time, over the frames that loaded nothing; 0 when there are none.
    double worst() const { return worst_; }
    int64_t worstFrame() const { return worstFrame_; }  // its number, from 1
    // The time that fraction q (0 to 1) of those frames stay within (nearest rank).
    double percentile(double q) const;

private:
    std::vector<float> times_;
    int64_t loads_ = 0;
    double cpu_ = 0, wall_ = 0, slowestLoad_ = 0, worst_ = 0;
    int64_t worstFrame_ = 0;
};

} // namespace engine
