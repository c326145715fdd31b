#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

// Watches for modal windows while the code under test blocks in their exec(). Each one that
// comes up is recorded and handed to the handler, if there is one; whatever is still open
// afterwards is closed, so a window nobody expected can never hang a test. Windows opened
// while one is being handled (a timer firing behind a box) are handled too.
class ModalWatcher {
public:
    struct Seen {
        QPointer<QWidget> widget;
        QString className;
        QString objectName;
        QString title;
        QString text; // message boxes only
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool modal = false;
        bool isBox = false;
    };

    // Active: the handler gets the window only once it is the active one, for handlers that
    // type into it (keys sent before go nowhere).
    enum class Wait { Shown, Active };

    explicit ModalWatcher(std::function<void(QWidget*)> handler = {})
        : ModalWatcher(Wait::Shown, std::move(handler)) {}

    ModalWatcher(Wait wait, std::function<void(QWidget*)> handler)
        : m_handler(std::move(handler))
        , m_wait(wait) {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }

    const QList<Seen>& seen() const { return m_seen; }

    // Returns once the event loop has run dry: everything posted so far has been handled, and
    // a zero-interval timer armed after it has fired, which Qt does only when no event is
    // left waiting. A window opened on the way has been seen and closed by then. Timers with
    // an interval are the caller's to check (they are idle, or fired by hand).
    static bool waitUntilIdle() {
        QCoreApplication::sendPostedEvents();
        bool fired = false;
        QTimer idle;
        idle.setSingleShot(true);
        QObject::connect(&idle, &QTimer::timeout, [&fired] { fired = true; });
        idle.start(0);
        return QTest::qWaitFor([&fired] { return fired; });
    }

    // The message boxes among the windows seen.
    QList<Seen> boxes() const {
        QList<Seen> found;
        for (const Seen& s : m_seen) {
            if (s.isBox)
                found.append(s);
        }
        return found;
    }

    // A message box is answered with its OK button, as a user would; a dialog is rejected.
    static void close(QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (QAbstractButton* ok = box ? box->button(QMessageBox::Ok) : nullptr)
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }

private:
    void poll() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || m_handling.contains(w))
            return;
        if (m_wait == Wait::Active && !w->isActiveWindow())
            return;
        Seen s;
        s.widget = w;
        s.className = QString::fromLatin1(w->metaObject()->className());
        s.objectName = w->objectName();
        s.title = w->windowTitle();
        s.modal = w->isModal();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s.isBox = true;
            s.text = box->text();
            s.icon = box->icon();
        }
        m_seen.append(s);
        const QPointer<QWidget> guard(w);
        m_handling.append(guard);
        if (m_handler)
            m_handler(w);
        if (guard && guard->isVisible())
            close(guard);
        m_handling.removeOne(guard);
    }

    std::function<void(QWidget*)> m_handler;
    Wait m_wait;
    QTimer m_poll;
    QList<Seen> m_seen;
    // The windows being handled now, outermost first: not to be taken up again by the
    // polls that run inside a handler's nested event loop.
    QList<QPointer<QWidget>> m_handling;
};
