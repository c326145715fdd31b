#include "ui/main/GaugeCanvas.h"
#include "ui/main/GaugeFace.h"
#include "ui/main/ModelPictures.h"

#include <QApplication>

#include <benchmark/benchmark.h>

using namespace mirelda::ui;

namespace {

// One needle move while the slider is dragged, painted: the face, the hub and the needle.
void BM_drawNeedle(benchmark::State& state) {
    const double ratio = double(state.range(0));
    const QImage face = paintGaugeFace(ratio);
    GaugeCanvas canvas;
    QImage screen(face.size(), QImage::Format_RGB32);
    screen.setDevicePixelRatio(ratio);
    int speed = 0;
    for (auto _ : state) {
        canvas.drawNeedle(face, speed);
        canvas.render(&screen);
        speed = (speed + 7) % 241;
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_drawNeedle)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Drawn once at start-up.
void BM_paintGaugeFace(benchmark::State& state) {
    for (auto _ : state) {
        QImage face = paintGaugeFace(double(state.range(0)));
        benchmark::DoNotOptimize(face.constBits());
    }
}
BENCHMARK(BM_paintGaugeFace)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Rendering a model's picture, once per model on its first showing.
void BM_modelPicture(benchmark::State& state) {
    for (auto _ : state) {
        QPixmap picture = modelPicture(10, 1.0);
        benchmark::DoNotOptimize(picture.cacheKey());
    }
}
BENCHMARK(BM_modelPicture)->Unit(benchmark::kMicrosecond);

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
