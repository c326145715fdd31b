#pragma once

#include <QPushButton>

namespace mirelda::platform {

// Push button drawn with a single-line border and its own light face, so that it reads on
// any background (the gauge panel is black). Carries a whole-number tag and a hint.
class FlatButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
public:
    explicit FlatButton(QWidget* parent = nullptr);
    explicit FlatButton(const QString& caption, QWidget* parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Shown as tool tip.
    void setHint(const QString& hint);
    QString hint() const { return toolTip(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_tag = 0;
};

} // namespace mirelda::platform
