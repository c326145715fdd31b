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
// Each line of words is translated on its own; markup and empty lines stand as they are.
// Long lines are split into adjacent literals for reading, not by a missing comma.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
constexpr const char* kInstructions[] = {
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3", "<b>1) Sie haben original Bereifung:</b>"),
    "<br>",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3",
                      "   *  Wählen Sie ihr Motorrad in der Auswahlbox aus."),
    "<br>",
    "<br>",
    "",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3",
                      "<b>2) Sie haben geänderte Bereifung/Felgen auf Ihrem Motorrad</b>"),
    "<br>",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3",
                      "   *  Geben Sie die geänderten Größen in die Felder ein"),
    "<br>",
    "<br>",
    "",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3",
                      "Verbinden Sie den Line-Out Ausgang des Laptop/PC mit dem Tachosensor "
                      "Stecker unter der rechten Seitenabdeckung (zweipoliger Verbinder)"),
    "<br>",
    "",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3", "Tonausgabe einschalten (<b>Ausgabe aktiv</b>)"),
    "<br>",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3",
                      "Stellen Sie den Einsteller für die Ausgangslautstärke so ein, dass der "
                      "Tacho eine Geschwindigkeit anzeigt."),
    "<br>",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3",
                      "Sie können nun verschiedene Geschwindigkeiten vorgeben und den Tacho "
                      "darauf angleichen. Der Einsteller für den Tacho befindet sich im "
                      "Tachogehäuse. "),
    "<br>",
    "<br>",
    "",
    QT_TRANSLATE_NOOP("mirelda::ui::TForm3",
                      "Besuchen Sie uns im Internet <link>Wendholm Elektronik</link>"),
};
// NOLINTEND(bugprone-suspicious-missing-comma)

QString instructionsText() {
    QStringList lines;
    for (const char* line : kInstructions)
        lines << TForm3::tr(line);
    return lines.join(u"\r\n"_s);
}

} // namespace

TForm3::TForm3(QWidget* parent)
    : QDialog(parent) {
    // The window's kind first: changing it later would send every font and colour through
    // the whole layout again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    {
        const ui::NamedStyles styles;
        setupUi(this);
    }
    JvLinkLabel1->setLinkText(instructionsText());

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
