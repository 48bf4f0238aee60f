#pragma once
// The build's test run starts each benchmark once (PAYMORA_BENCH_UMA_VEZ=1) to see that it
// still runs to its end: one iteration, the smallest size, and no timing to judge.
#include <benchmark/benchmark.h>

#include <cstdlib>

namespace bench {

inline bool umaVez()
{
    const char* v = std::getenv("PAYMORA_BENCH_UMA_VEZ");
    return v && *v && *v != '0';
}

// The run's length: at least `segundos` when measuring, one iteration when only started.
template <int segundos> void tempoMinimo(benchmark::internal::Benchmark* b)
{
    if (umaVez()) b->Iterations(1);
    else b->MinTime(segundos);
}

// The benchmark's own choice when measuring, one iteration when only started.
inline void soUmaVez(benchmark::internal::Benchmark* b)
{
    if (umaVez()) b->Iterations(1);
}

// `n` iterations when measuring, one when only started.
template <int n> void iteracoes(benchmark::internal::Benchmark* b) { b->Iterations(umaVez() ? 1 : n); }

} // namespace bench
