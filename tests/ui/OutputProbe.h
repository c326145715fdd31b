#pragma once

// Small probes for the output-control and trip-meter tests: a counter of how often
// the player read a tone file, and helpers that act on the gauge panel as a user does.
// The modal-window watcher, the preset buttons and the colour test are shared with the
// other suites in tests/support.

#include "platform/GradientSlider.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/Pixels.h"
#include "tests/support/PresetButtons.h"
#include "ui/main/GaugeCanvas.h"

#include <QFile>
#include <QHash>
#include <QImage>

#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cmath>

// Counts how often each tone file was opened for reading and closed again: the player
// reads the whole file on every play and nothing else reads it, so this is the number
// of plays. Opens and closes alternate in the kernel queue, so repeated plays are not
// merged into one event.
class PlayCounter {
public:
    explicit PlayCounter(const QString& dir)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0)
            m_wd = inotify_add_watch(m_fd, QFile::encodeName(dir).constData(),
                                     IN_OPEN | IN_CLOSE_NOWRITE);
    }
    ~PlayCounter() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PlayCounter(const PlayCounter&) = delete;
    PlayCounter& operator=(const PlayCounter&) = delete;

    bool isValid() const { return m_fd >= 0 && m_wd >= 0; }

    int plays(int frequency) {
        drain();
        return m_closed.value(QString::number(frequency) + QStringLiteral(".wav"));
    }

private:
    void drain() {
        alignas(inotify_event) std::array<char, 4096> buffer{};
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer.data(), buffer.size());
            if (n <= 0)
                return;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if ((event->mask & IN_CLOSE_NOWRITE) && event->len > 0)
                    ++m_closed[QFile::decodeName(event->name)];
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd = -1;
    int m_wd = -1;
    QHash<QString, int> m_closed;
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
