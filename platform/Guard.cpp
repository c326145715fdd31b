#include "platform/Guard.h"

#include "signal/Messages.h"

#include <QMessageBox>

namespace mirelda::platform {

void showErrorBox(QWidget* parent, const QString& text) {
#ifdef Q_OS_WASM
    // The browser's event loop cannot be entered a second time: the box shows, modal, the
    // program goes on, and the box goes when it is closed.
    auto* box = new QMessageBox(QMessageBox::Critical, QString(), text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
#else
    QMessageBox box(QMessageBox::Critical, QString(), text, QMessageBox::Ok, parent);
    box.exec();
#endif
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
