#include "platform/PageControl.h"

#include <QSignalBlocker>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace mirelda::platform {

PageControl::PageControl(QWidget* parent)
    : QTabWidget(parent) {
    // currentChanged also fires for pages added while the window is built; nobody can click
    // a hidden tab widget, so those are not the user's.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (isVisible())
            Q_EMIT userChanged(index);
    });
}

void PageControl::setActivePage(int index) {
    // Block the tab widget, not its tab bar: the bar must still raise the page.
    const QSignalBlocker blocker(this);
    setCurrentIndex(index);
}

void PageControl::paintEvent(QPaintEvent*) {
    QStyleOptionTabWidgetFrame frame;
    initStyleOption(&frame);
    frame.rect = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &frame, this);
    // The style draws the frame with translucent lines. The raster engine hands a fill of more
    // than about a hundred lines to its thread pool, and starting that pool costs more than the
    // whole frame; drawn in bands of fewer lines, the pixels are the same.
    constexpr int kBand = 64;
    QStylePainter painter(this);
    for (int top = 0; top < height(); top += kBand) {
        painter.setClipRect(QRect(0, top, width(), kBand));
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, frame);
    }
}

} // namespace mirelda::platform
