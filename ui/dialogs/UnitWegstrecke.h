#pragma once

#include <QDialog>

#include <functional>

class QLabel;

namespace mirelda::platform {
class FlatButton;
class SpinEdit;
} // namespace mirelda::platform

namespace mirelda::ui {

// Entry of the trip distance: whole kilometres and tenths. Reports through `Tag`:
// 1 when accepted, −1 when cancelled or closed.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    // `wegstrecke` reads the main window's trip distance each time the dialog opens.
    explicit TForm2(std::function<double()> wegstrecke, QWidget* parent = nullptr);

    void FormShow();
    void JvXPButton1Click();
    void JvXPButton7Click();

    platform::SpinEdit* SpinEdit1;
    QLabel* Label1;
    platform::SpinEdit* SpinEdit2;
    platform::FlatButton* JvXPButton1;
    platform::FlatButton* JvXPButton7;

    int Tag = -1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<double()> m_wegstrecke;
};

} // namespace mirelda::ui
