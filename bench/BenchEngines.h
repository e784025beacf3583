#pragma once

// Registers fn(state, engine) on both engines, reported in milliseconds with the process's CPU time.
// PostgreSQL runs when PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one, without fsync:
// see StorageFloor.h).
#include "DbTarget.h"

#include <benchmark/benchmark.h>

#define PELLAGO_BENCH_ON_BOTH_ENGINES(fn)                                                                    \
    BENCHMARK_CAPTURE(fn, SQLite, DbEngine::SQLite)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime(); \
    BENCHMARK_CAPTURE(fn, PostgreSQL, DbEngine::PostgreSQL)                                                  \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MeasureProcessCPUTime()

// Registers the storage floor of the write benchmark routine, storageFloor(state, engine), on both engines as
// storageFloor/<routine>_SQLite and storageFloor/<routine>_PostgreSQL, reported as
// PELLAGO_BENCH_ON_BOTH_ENGINES reports the routine.
#define PELLAGO_FLOOR_ON_BOTH_ENGINES(routine)                                                               \
    BENCHMARK_CAPTURE(storageFloor, routine##_SQLite, DbEngine::SQLite)                                      \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MeasureProcessCPUTime();                                                                           \
    BENCHMARK_CAPTURE(storageFloor, routine##_PostgreSQL, DbEngine::PostgreSQL)                              \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MeasureProcessCPUTime()
