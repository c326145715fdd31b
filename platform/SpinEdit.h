#pragma once

#include <QSpinBox>

namespace mirelda::platform {

// Number field that lets typing go out of range and forces the value into range only when
// the field loses the focus. Enter is refused, so it never reaches a dialog's default button.
class SpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinEdit(QWidget* parent = nullptr);

    // The whole number the text spells (beyond the int range: the int's limit), else
    // minimum(); may be out of range while typing (value() still holds the last valid
    // value then).
    int readValue() const;

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool isAllowedCharacter(QChar c) const;
};

} // namespace mirelda::platform
