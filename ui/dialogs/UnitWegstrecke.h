#pragma once

#include "ui_UnitWegstrecke.h"

#include <QDialog>

#include <functional>

namespace mirelda::ui {

// Entry of the trip distance: whole kilometres and tenths. Reports through `Tag`:
// 1 when accepted, −1 when cancelled or closed.
class TForm2 : public QDialog, public Ui::TForm2 {
    Q_OBJECT

public:
    // `wegstrecke` reads the main window's trip distance each time the dialog opens.
    explicit TForm2(std::function<double()> wegstrecke, QWidget* parent = nullptr);

    void FormShow();
    void JvXPButton1Click();
    void JvXPButton7Click();

    // The controls are the layout's (UnitWegstrecke.ui), each a member named as there.

    int Tag = -1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<double()> m_wegstrecke;
};

} // namespace mirelda::ui
