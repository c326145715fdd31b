#pragma once

// Small probes for the output-control and trip-meter tests: a counter of how often
// the player played a tone, and helpers that act on the gauge panel as a user does.
// The modal-window watcher, the preset buttons and the colour test are shared with the
// other suites in tests/support.

#include "platform/GradientSlider.h"
#include "signal/ToneSynth.h"
#include "tests/support/FakeToneOutput.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/Pixels.h"
#include "tests/support/PresetButtons.h"
#include "ui/main/GaugeCanvas.h"

#include <QImage>

#include <algorithm>
#include <cmath>

// The samples of the tone of `frequency`, as the player hands them to the output.
inline QByteArray toneSamplesOf(int frequency) {
    return mirelda::signal::makeToneImage(frequency, 1000, 60).mid(46);
}

// Counts how often the output was asked to play each tone: the plays of the player.
class PlayCounter {
public:
    explicit PlayCounter(const FakeToneOutput* output)
        : m_output(output) {}

    int plays(int frequency) const {
        const QByteArray samples = toneSamplesOf(frequency);
        return int(std::count_if(m_output->played.begin(), m_output->played.end(),
                                 [&](const auto& tone) { return tone->samples == samples; }));
    }

private:
    const FakeToneOutput* m_output;
};

// A red pixel at the needle's end for this speed (or right beside it).
inline bool needleEndsAt(const mirelda::ui::GaugeCanvas* gauge, int speed) {
    const QImage& picture = gauge->picture();
    const qreal dpr = picture.devicePixelRatio();
    const QPoint end = mirelda::ui::needleGeometry(speed).end;
    const QPoint at(int(std::lround(end.x() * dpr)), int(std::lround(end.y() * dpr)));
    const int half = int(std::ceil(dpr));
    for (int y = at.y() - half; y <= at.y() + half; ++y)
        for (int x = at.x() - half; x <= at.x() + half; ++x)
            if (picture.valid(x, y) && isRed(picture.pixelColor(x, y)))
                return true;
    return false;
}

// The x coordinate inside the slider that a press turns into `value`; the slider maps
// its track, inside a two-pixel frame, linearly onto its range.
inline int sliderX(const mirelda::platform::GradientSlider* slider, int value) {
    constexpr int kBorder = 2;
    const int track = slider->width() - 2 * kBorder;
    const double fraction =
        double(value - slider->minimum()) / (slider->maximum() - slider->minimum());
    return kBorder + int(std::lround(fraction * (track - 1)));
}

inline QPoint sliderPoint(const mirelda::platform::GradientSlider* slider, int value) {
    return {sliderX(slider, value), slider->height() / 2};
}
