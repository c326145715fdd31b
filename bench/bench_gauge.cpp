#include "ui/main/GaugeCanvas.h"
#include "ui/main/GaugeFace.h"
#include "ui/main/ModelPictures.h"

#include <QApplication>
#include <QPixmapCache>

#include <benchmark/benchmark.h>

namespace {

// One needle move while the slider is dragged: face copy, hub and needle.
void BM_drawNeedle(benchmark::State& state) {
    const QImage face = paintGaugeFace(state.range(0));
    GaugeCanvas canvas;
    int speed = 0;
    for (auto _ : state) {
        canvas.drawNeedle(face, speed);
        speed = (speed + 7) % 241;
        benchmark::DoNotOptimize(canvas.picture().constBits());
    }
}
BENCHMARK(BM_drawNeedle)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Drawn once at start-up.
void BM_paintGaugeFace(benchmark::State& state) {
    for (auto _ : state) {
        QImage face = paintGaugeFace(state.range(0));
        benchmark::DoNotOptimize(face.constBits());
    }
}
BENCHMARK(BM_paintGaugeFace)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// First showing of a model's picture (the cache is emptied each time).
void BM_modelPictureFirstUse(benchmark::State& state) {
    for (auto _ : state) {
        QPixmapCache::clear();
        QPixmap picture = modelPicture(10, 1.0);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_modelPictureFirstUse)->Unit(benchmark::kMicrosecond);

// Every later showing, as on each key release in a tyre field.
void BM_modelPictureCached(benchmark::State& state) {
    modelPicture(10, 1.0);
    for (auto _ : state) {
        QPixmap picture = modelPicture(10, 1.0);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_modelPictureCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The canvas is a widget and the pictures are pixmaps: both need the application object.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
