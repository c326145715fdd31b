#include "platform/Guard.h"

#include "signal/Messages.h"

#include <QMessageBox>

namespace mirelda::platform {

QString messageBoxTitle() {
    return QStringLiteral("Mirelda");
}

void showErrorBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, messageBoxTitle(), text, QMessageBox::Ok, parent);
    box.exec();
}

namespace detail {

void reportError(QWidget* parent, const QString& text) noexcept {
    try {
        showErrorBox(parent, text);
    } catch (...) {
        // Nothing sensible is left to do when even the error box fails.
    }
}

void reportUnknownError(QWidget* parent) noexcept {
    try {
        reportError(parent, signal::unknownError());
    } catch (...) {
    }
}

} // namespace detail

} // namespace mirelda::platform
