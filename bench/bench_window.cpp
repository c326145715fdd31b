#include "platform/GradientSlider.h"
#include "platform/MaskEdit.h"
#include "ui/Style.h"
#include "ui/main/UnitMain.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Qt::StringLiterals;

using namespace mirelda;
using namespace mirelda::ui;

namespace {

// The main window as the program shows it, over a program directory of its own.
class ShownWindow {
public:
    ShownWindow() {
        if (!m_dir.isValid())
            return;
        m_form = std::make_unique<TForm1>(m_dir.path());
        m_form->show();
        if (!QTest::qWaitForWindowExposed(m_form.get()))
            m_form.reset();
    }
    TForm1* form() const { return m_form.get(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TForm1> m_form;
};

// Model 0 against the wished tyre 170/60 on 17: the full comparison, as on each key
// release in a size field.
void BM_SET_CHANGE_fullComparison(benchmark::State& state) {
    ShownWindow window;
    TForm1* form = window.form();
    if (!form) {
        state.SkipWithError("main window not shown");
        return;
    }
    form->MaskEdit1->setMaskText(u"170"_s);
    form->MaskEdit2->setMaskText(u"60 "_s);
    form->MaskEdit3->setMaskText(u"17 "_s);
    form->SET_CHANGE(0);
    if (form->Faktor == 0) {
        state.SkipWithError("no comparison made");
        return;
    }
    for (auto _ : state) {
        form->SET_CHANGE(0);
        benchmark::DoNotOptimize(form->Faktor);
    }
}
BENCHMARK(BM_SET_CHANGE_fullComparison)->Unit(benchmark::kMicrosecond);

// One trip meter update, as on every Timer2 tick while the output runs.
void BM_SET_WEGSTRECKE(benchmark::State& state) {
    ShownWindow window;
    TForm1* form = window.form();
    if (!form) {
        state.SkipWithError("main window not shown");
        return;
    }
    for (auto _ : state)
        form->SET_WEGSTRECKE(123.9);
}
BENCHMARK(BM_SET_WEGSTRECKE)->Unit(benchmark::kMicrosecond);

// The window's own needle move (face copy, hub, needle, update request).
void BM_SET_NEEDLE(benchmark::State& state) {
    ShownWindow window;
    TForm1* form = window.form();
    if (!form) {
        state.SkipWithError("main window not shown");
        return;
    }
    int speed = 0;
    for (auto _ : state) {
        form->SET_NEEDLE(speed);
        speed = (speed + 7) % 241;
    }
}
BENCHMARK(BM_SET_NEEDLE)->Unit(benchmark::kMicrosecond);

// A speed slider step as the user drags it, through to the repainted window: the
// handler, then the paint the event loop does for it.
void BM_sliderStepRepainted(benchmark::State& state) {
    ShownWindow window;
    TForm1* form = window.form();
    if (!form) {
        state.SkipWithError("main window not shown");
        return;
    }
    int position = 1;
    for (auto _ : state) {
        form->TrackBar1->setPosition(position);
        form->Timer1->stop(); // its restart of the output is not part of a step
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::processEvents();
        position = position % 240 + 1;
    }
}
BENCHMARK(BM_sliderStepRepainted)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The program's own setting, so that layout and painting cost what they cost there.
    QApplication app(argc, argv);
    ui::applyApplicationStyle();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
