#pragma once

// Registers fn(state, engine) on both engines, reported in milliseconds with the process's CPU time.
// PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one).
#include "DbTarget.h"

#include <benchmark/benchmark.h>

#define PELLAGO_BENCH_ON_BOTH_ENGINES(fn)                                                                    \
    BENCHMARK_CAPTURE(fn, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime(); \
    BENCHMARK_CAPTURE(fn, PostgreSQL, DbEngine::PostgreSQL)                                                  \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MeasureProcessCPUTime()
