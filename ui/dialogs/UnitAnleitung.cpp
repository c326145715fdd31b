#include "ui/dialogs/UnitAnleitung.h"

#include "platform/Guard.h"
#include "platform/LinkLabel.h"
#include "ui/Style.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

namespace mirelda::ui {

namespace {

// The lines are joined with CR LF as stored; the label drops them and breaks only at <br>.
const QStringList kInstructions = {
    u"<b>1) Sie haben original Bereifung:</b>"_s,
    u"<br>"_s,
    u"   *  Wählen Sie ihr Motorrad in der Auswahlbox aus."_s,
    u"<br>"_s,
    u"<br>"_s,
    QString(),
    u"<b>2) Sie haben geänderte Bereifung/Felgen auf Ihrem Motorrad</b>"_s,
    u"<br>"_s,
    u"   *  Geben Sie die geänderten Größen in die Felder ein"_s,
    u"<br>"_s,
    u"<br>"_s,
    QString(),
    u"Verbinden Sie den Line-Out Ausgang des Laptop/PC mit dem Tachosensor Stecker unter der "
    u"rechten Seitenabdeckung (zweipoliger Verbinder)"_s,
    u"<br>"_s,
    QString(),
    u"Tonausgabe einschalten (<b>Ausgabe aktiv</b>)"_s,
    u"<br>"_s,
    u"Stellen Sie den Einsteller für die Ausgangslautstärke so ein, dass der Tacho eine "
    u"Geschwindigkeit anzeigt."_s,
    u"<br>"_s,
    u"Sie können nun verschiedene Geschwindigkeiten vorgeben und den Tacho darauf angleichen. "
    u"Der Einsteller für den Tacho befindet sich im Tachogehäuse. "_s,
    u"<br>"_s,
    u"<br>"_s,
    QString(),
    u"Besuchen Sie uns im Internet <link>Wendholm Elektronik</link>"_s,
};

} // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent) {
    setObjectName(u"Form3"_s);
    setWindowTitle(u"Anleitung"_s);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(681, 237);
    setFont(ui::pixelFont(11));

    JvLinkLabel1 = new LinkLabel(this);
    JvLinkLabel1->setObjectName(u"JvLinkLabel1"_s);
    JvLinkLabel1->setGeometry(32, 32, 641, 182);
    JvLinkLabel1->setLinkText(kInstructions.join(u"\r\n"_s));

    connect(JvLinkLabel1, &LinkLabel::linkClicked, this, [this](int number, const QString& text) {
        // Our markup gives links no parameter, so the handler's is always empty.
        guarded(this, [&] { JvLinkLabel1LinkClick(number, text, QString()); });
    });
}

void TForm3::showEvent(QShowEvent* event) {
    // The label's height follows its text; laying the text out waits until it is seen,
    // which keeps it out of the program's start.
    JvLinkLabel1->resize(JvLinkLabel1->width(),
                         JvLinkLabel1->heightForWidth(JvLinkLabel1->width()));
    QDialog::showEvent(event);
}

void TForm3::JvLinkLabel1LinkClick(int linkNumber, const QString& /*linkText*/,
                                   const QString& /*linkParam*/) {
    if (linkNumber != 0)
        return;
    QDesktopServices::openUrl(QUrl(webAddress())); // a missing browser is not our concern
}

QString TForm3::webAddress() {
    return QStringLiteral(MIRELDA_WEB_ADDRESS);
}

} // namespace mirelda::ui
