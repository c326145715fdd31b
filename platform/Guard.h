#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace mirelda::platform {

// The standard error box: stop icon, the error's text, one OK button. The title is left to
// the platform (it shows the application's name).
void showErrorBox(QWidget* parent, const QString& text);

namespace detail {
// Shows the error box and swallows anything that goes wrong while doing so: a guard must
// never let an exception out, not even its own.
void reportError(QWidget* parent, const QString& text) noexcept;
void reportUnknownError(QWidget* parent) noexcept;
} // namespace detail

// Every handler entry point runs its body through this: no exception may cross a Qt signal,
// slot or event boundary. The error is shown and the program goes on.
template <class F> void guarded(QWidget* parent, F&& body) noexcept {
    try {
        std::forward<F>(body)();
    } catch (const std::exception& error) {
        detail::reportError(parent, QString::fromUtf8(error.what()));
    } catch (...) {
        detail::reportUnknownError(parent);
    }
}

} // namespace mirelda::platform
