#pragma once

#include <QDialog>

class LinkLabel;

// The instructions: wiring and procedure, with a link to the maker's web page.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(QWidget* parent = nullptr);

    void JvLinkLabel1LinkClick(int linkNumber, const QString& linkText, const QString& linkParam);

    LinkLabel* JvLinkLabel1;

    // The maker's web page, a build setting.
    static QString webAddress();

protected:
    void showEvent(QShowEvent* event) override;
};
