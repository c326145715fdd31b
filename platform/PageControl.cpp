#include "platform/PageControl.h"

#include <QSignalBlocker>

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
