#pragma once

#include "tests/fuzz/FuzzInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

// The widgets' harnesses: one application on the offscreen platform for the whole run, made
// before the first input; keys sent as a keyboard sends them, a press and a release.
// The fuzzer's own options stay out of Qt's reach.
inline void startOffscreenApplication(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {*argc > 0 ? (*argv)[0] : nullptr, nullptr};
    // Never destroyed by the harness: at exit it would go after statics of Qt it needs. The
    // replay deletes it at the end of main().
    new QApplication(qtArgc, qtArgv);
}

inline void sendKey(QWidget* widget, int key, const QString& text,
                    Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}
