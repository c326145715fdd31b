#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

// Answers every message box that comes up with its OK button and keeps what it said.
// Boxes opened inside a box (a timer firing while the first is open) are answered too.
class ModalCatcher {
public:
    struct Box {
        QMessageBox::Icon icon;
        QString text;
    };

    ModalCatcher() {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answer(); });
        m_poll.start();
    }

    const QList<Box>& boxes() const { return m_boxes; }

private:
    void answer() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box == m_answering)
            return;
        m_answering = box;
        m_boxes.append({box->icon(), box->text()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->done(QMessageBox::Ok);
        m_answering = nullptr;
    }

    QTimer m_poll;
    QList<Box> m_boxes;
    QPointer<QMessageBox> m_answering;
};
