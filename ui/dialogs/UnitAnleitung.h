#pragma once

#include <QDialog>

namespace mirelda::platform {
class LinkLabel;
} // namespace mirelda::platform

namespace mirelda::ui {

// The instructions: wiring and procedure, with a link to the maker's web page.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    void JvLinkLabel1LinkClick(int linkNumber, const QString& linkText, const QString& linkParam);

    platform::LinkLabel* JvLinkLabel1;

    // The maker's web page, a build setting.
    static QString webAddress();

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace mirelda::ui
