#pragma once

#include "ui_UnitAnleitung.h"

#include <QDialog>

namespace mirelda::ui {

// The instructions: wiring and procedure, with a link to the maker's web page.
class TForm3 : public QDialog, public Ui::TForm3 {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    void JvLinkLabel1LinkClick(int linkNumber, const QString& linkText, const QString& linkParam);

    // The link label is the layout's (UnitAnleitung.ui), a member named as there.

    // The maker's web page, a build setting.
    static QString webAddress();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace mirelda::ui
