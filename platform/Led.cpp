#include "platform/Led.h"

#include <QPainter>
#include <QRadialGradient>

namespace mirelda::platform {

namespace {
constexpr int kSize = 17;
const QColor kColorOn(0, 255, 0);
const QColor kColorOff(255, 0, 0);
} // namespace

Led::Led(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(kSize, kSize);
    updateAccessibleState();
}

void Led::updateAccessibleState() {
    // The colour is all a sighted user gets; a screen reader gets it in words.
    setAccessibleDescription(m_status ? tr("an") : tr("aus"));
}

void Led::setStatus(bool on) {
    if (on == m_status)
        return;
    m_status = on;
    updateAccessibleState();
    update();
    Q_EMIT statusChanged(on);
}

QColor Led::color() const {
    return m_status ? kColorOn : kColorOff;
}

QSize Led::sizeHint() const {
    return {kSize, kSize};
}

void Led::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);

    // A small highlight gives the lamp its glass look; the body is the plain colour.
    QRadialGradient glass(disc.center() - QPointF(disc.width() / 5, disc.height() / 5),
                          disc.width() / 2);
    glass.setColorAt(0.0, color().lighter(170));
    glass.setColorAt(0.5, color());
    glass.setColorAt(1.0, color().darker(130));
    painter.setBrush(glass);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.drawEllipse(disc);
}

} // namespace mirelda::platform
