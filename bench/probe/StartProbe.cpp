// Preloaded (LD_PRELOAD) into a program to time its start-up from inside, the same way
// for every program it is loaded into: the moment its first top-level window is exposed,
// and the moment that first frame has been painted (the expose event handled), both on
// CLOCK_MONOTONIC, and for a breakdown the moment the application object was made and the
// first top-level widget got its show event; then, after MIRELDA_PROBE_SETTLE_MS (default 1000),
// its resident memory. It then closes the windows, so the program leaves through its own path. It
// prints one line to stderr:
//   startprobe: app_ns=N show_ns=N exposed_ns=N painted_ns=N rss_kb=N title=...

#include "bench/probe/ProbeClock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class StartProbe : public QObject {
public:
    explicit StartProbe(qint64 appNs)
        : m_appNs(appNs) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && m_showNs == 0 && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isWindow()) {
            m_showNs = probe::monotonicNs();
            return false;
        }
        if (event->type() != QEvent::Expose)
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        if (!window || !window->isTopLevel() || !window->isExposed())
            return false;
        m_exposedNs = probe::monotonicNs();
        m_title = window->title();
        qApp->removeEventFilter(this);
        // Widgets paint their first frame while handling the expose; this runs after it.
        QTimer::singleShot(0, this, [this] {
            m_paintedNs = probe::monotonicNs();
            bool ok = false;
            int settle = qEnvironmentVariableIntValue("MIRELDA_PROBE_SETTLE_MS", &ok);
            QTimer::singleShot(ok ? settle : 1000, this, [this] { finish(); });
        });
        return false;
    }

private:
    void finish() {
        std::fprintf(stderr,
                     "startprobe: app_ns=%lld show_ns=%lld exposed_ns=%lld painted_ns=%lld "
                     "rss_kb=%lld title=%s\n",
                     static_cast<long long>(m_appNs), static_cast<long long>(m_showNs),
                     static_cast<long long>(m_exposedNs), static_cast<long long>(m_paintedNs),
                     static_cast<long long>(probe::residentKb()), qPrintable(m_title));
        std::fflush(stderr);
        QApplication::closeAllWindows();
    }

    qint64 m_appNs;
    qint64 m_showNs = 0;
    qint64 m_exposedNs = 0;
    qint64 m_paintedNs = 0;
    QString m_title;
};

// Runs inside the application object's constructor.
void startProbe() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* p = new StartProbe(probe::monotonicNs());
    qApp->installEventFilter(p);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
