#pragma once

#include <QGroupBox>

namespace mirelda::platform {

// Framed container whose etched frame runs through the middle of its caption, the
// caption standing on the box's own background. Children are placed in the box's
// coordinates, caption included, so the layout's places hold as given.
class GroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit GroupBox(QWidget* parent = nullptr);
    explicit GroupBox(const QString& title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace mirelda::platform
