#include "platform/ProgramWindow.h"

#include <QScreen>
#include <QWidget>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>

#include <algorithm>

namespace mirelda::platform {

namespace {

// The page's screen element is the screen; its size in CSS pixels is the platform's
// geometry. Qt's scale for that screen makes its logical size the window's own, so the
// window's fixed layout fills it, drawn at the element's full resolution, and every click
// or tap is mapped back through the same scale.
void fitScreen(QScreen* screen, QSize window) {
    const QSize css = screen->handle()->geometry().size();
    if (css.isEmpty() || window.isEmpty())
        return;
    const qreal factor =
        std::min(qreal(css.width()) / window.width(), qreal(css.height()) / window.height());
    if (qFuzzyCompare(QHighDpiScaling::factor(screen), factor))
        return;
    QHighDpiScaling::setScreenFactor(screen, factor);
}

} // namespace

void showProgramWindow(QWidget& window) {
    const QSize size = window.size();
    QScreen* screen = window.screen();
    fitScreen(screen, size);
    // A phone turned or a browser window resized: the element changes its size and the scale
    // follows; the window, full screen, is laid over the whole of it again.
    QObject::connect(screen, &QScreen::geometryChanged, &window,
                     [screen, size] { fitScreen(screen, size); });
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.showFullScreen();
}

} // namespace mirelda::platform
