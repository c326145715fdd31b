#include "signal/ToneCache.h"
#include "signal/ToneSynth.h"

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
    if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("Sound"))) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const QString path = signal::toneFilePath(dir.path(), frequency);
    for (auto _ : state) {
        const QByteArray image = signal::makeToneImage(frequency, 1000, 60);
        signal::writeToneFile(path, image);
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
    if (!dir.isValid()) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const QString path = dir.filePath(QStringLiteral("24.wav"));
    const QByteArray image = signal::makeToneImage(24, 1000, 60);
    for (auto _ : state)
        signal::writeToneFile(path, image);
}
BENCHMARK(BM_ToneFileWrite)->Unit(benchmark::kMicrosecond);

// A start at a speed whose tone is cached: the tone synthesised for the player and the file
// compared with it byte for byte (first start of a run), or only its identity looked up
// (every later start).
void BM_CachedToneFound(benchmark::State& state) {
    const bool recorded = state.range(0) != 0;
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir(dir.path()).mkdir(QStringLiteral("Sound"))) {
        state.SkipWithError("no temporary directory");
        return;
    }
    const QString path = signal::toneFilePath(dir.path(), 192);
    signal::writeToneFile(path, signal::makeToneImage(192, 1000, 60));
    signal::CheckedTones checked;
    for (auto _ : state) {
        if (!recorded)
            checked = signal::CheckedTones();
        signal::ToneOutcome outcome = signal::findTone(path, 192, 1000, 60, checked);
        benchmark::DoNotOptimize(outcome.image.data());
    }
}
BENCHMARK(BM_CachedToneFound)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
