#pragma once

#include <QString>

#include <exception>
#include <utility>

class QWidget;

namespace mirelda::platform {

// The title of every message box of the program: its name as the user knows it. Left to the
// platform, a box would show the executable's name, "mirelda".
QString messageBoxTitle();

// The standard error box: stop icon, the program's name as title, the error's text, one OK
// button.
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
