#pragma once

#include <QDialog>

#include <functional>

class FlatButton;
class QLabel;
class SpinEdit;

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

    SpinEdit* SpinEdit1;
    QLabel* Label1;
    SpinEdit* SpinEdit2;
    FlatButton* JvXPButton1;
    FlatButton* JvXPButton7;

    int Tag = -1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<double()> m_wegstrecke;
};
