#pragma once
#include <benchmark/benchmark.h>

#include "director/test/DirectorRig.h"

namespace vestrel::bench {

// Times one 60 Hz frame of the director's live run per pass; a run that ends
// is started again outside the timing.
inline void TimeLiveRunFrames(benchmark::State& state, FixedCourseDemo& director) {
    for (auto _ : state) {
        test::Frame(1.0 / 60.0);
        if (!director.IsLiveRun()) {
            state.PauseTiming();
            director.BeginRun();
            test::Frame(1.0);
            state.ResumeTiming();
        }
    }
}

}  // namespace vestrel::bench
