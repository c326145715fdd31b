#pragma once

// Text that reaches a field as a user brings it: typed characters of any script (QTest's
// keyClicks knows Latin-1 only), the context menu's "Paste" and a drop from another program.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

namespace input {

// Types each character with a key press and release that carry it, as a keyboard layout
// for that script sends it (the key code of a character key is its upper-case code point).
inline void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        const auto key = Qt::Key(c.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(c), Qt::NoModifier);
    }
}

// The menu's "Paste": named so from Qt 6.5 on, known by its caption before (in English or
// in the German of Qt's own translation).
inline bool isPaste(const QAction* action) {
    if (action->objectName() == QLatin1StringView("edit-paste"))
        return true;
    const QString caption = action->text().remove(u'&');
    return caption.startsWith(QLatin1StringView("Paste")) ||
           caption.startsWith(QStringLiteral("Einfügen"));
}

// Puts `text` on the clipboard, opens the field's context menu and picks "Paste" there;
// false when the menu did not come up or had no enabled "Paste".
inline bool pasteFromContextMenu(QLineEdit* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    bool handled = false;
    bool pasted = false;
    // The menu may be run inside the event (exec) or after it (popup): it is looked for
    // either way.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        for (QAction* action : menu->actions()) {
            if (isPaste(action) && action->isEnabled()) {
                action->trigger();
                pasted = true;
            }
        }
        menu->close();
        handled = true;
    });
    poll.start();
    const QPoint at = field->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, field->mapToGlobal(at));
    QApplication::sendEvent(field, &event);
    return QTest::qWaitFor([&] { return handled; }) && pasted;
}

// Drags `text` in from elsewhere and drops it before the field's first character.
inline bool dropText(QLineEdit* field, const QString& text) {
    QMimeData mime;
    mime.setText(text);
    const QPointF at(2, field->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &enter);
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &move);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(field, &drop);
    return drop.isAccepted();
}

} // namespace input
