#pragma once

#include <QColor>
#include <QWidget>

namespace mirelda::platform {

// Round 17 x 17 lamp: lime when on, red when off. Its accessible description says "an"
// or "aus".
class Led : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool status READ status WRITE setStatus NOTIFY statusChanged)
public:
    explicit Led(QWidget* parent = nullptr);

    bool status() const { return m_status; }
    void setStatus(bool on);
    // The colour the lamp shows now.
    QColor color() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void statusChanged(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateAccessibleState();

    bool m_status = false;
};

} // namespace mirelda::platform
