#include "signal/ToneDirectory.h"
#include "signal/ToneSynth.h"
#include "tests/support/ToneFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace mirelda;

namespace {

// The cost of a first start at a new speed: one second of tone synthesised
// and saved into the cache, replacing the file each round.
void BM_ToneFileSynthesisedAndWritten(benchmark::State& state) {
    const auto frequency = static_cast<std::int32_t>(state.range(0));
    QTemporaryDir dir;
    const auto cache =
        dir.isValid() ? openToneDirectory(dir.filePath(QStringLiteral("Sound"))) : nullptr;
    if (!cache) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const QString name = QString::number(frequency) + QStringLiteral(".wav");
    for (auto _ : state) {
        const QByteArray image = signal::makeToneImage(frequency, 1000, 60);
        writeTone(*cache, name, image);
    }
}
BENCHMARK(BM_ToneFileSynthesisedAndWritten)
    ->Arg(24)
    ->Arg(192)
    ->Arg(6615)
    ->Unit(benchmark::kMicrosecond);

void BM_ToneSynthesis(benchmark::State& state) {
    const auto frequency = static_cast<std::int32_t>(state.range(0));
    for (auto _ : state) {
        QByteArray image = signal::makeToneImage(frequency, 1000, 60);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_ToneSynthesis)->Arg(24)->Arg(192)->Arg(6615)->Unit(benchmark::kMicrosecond);

void BM_ToneFileWrite(benchmark::State& state) {
    QTemporaryDir dir;
    const auto cache = dir.isValid() ? openToneDirectory(dir.path()) : nullptr;
    if (!cache) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const QByteArray image = signal::makeToneImage(24, 1000, 60);
    for (auto _ : state)
        writeTone(*cache, QStringLiteral("24.wav"), image);
}
BENCHMARK(BM_ToneFileWrite)->Unit(benchmark::kMicrosecond);

// A start at a speed whose tone is cached: the tone synthesised for the player and the file
// compared with it byte for byte (first start of a run), or only its identity looked up
// (every later start, the file's identity being known complete).
void BM_CachedToneFound(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    QTemporaryDir dir;
    const auto cache = dir.isValid() ? openToneDirectory(dir.path()) : nullptr;
    if (!cache) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const QString name = QStringLiteral("192.wav");
    writeTone(*cache, name, signal::makeToneImage(192, 1000, 60));
    for (auto _ : state) {
        const QByteArray image = signal::makeToneImage(192, 1000, 60);
        const auto found = recorded ? cache->identity(name) : cache->matching(name, image);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(image.data());
    }
}
BENCHMARK(BM_CachedToneFound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
