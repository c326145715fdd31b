/*
 * Asks for a trip distance in two number fields and leaves the outcome in Tag for the caller. Each
 * opening resets Tag and refills the fields through the callback, so one dialog object can be
 * shown repeatedly. The buttons set Tag and then close the dialog; the entered number stays in the
 * two fields, to be read from there.
 */
#include "ui/dialogs/UnitWegstrecke.h"

#include "calc/NumberFormat.h"
#include "platform/FlatButton.h"
#include "platform/Guard.h"
#include "platform/SpinEdit.h"
#include "ui/Style.h"

#include <QLabel>
#include <QShowEvent>

using namespace Qt::StringLiterals;

using namespace mirelda::platform;

namespace mirelda::ui {

namespace {

SpinEdit* numberField(QWidget* parent, const char* name, const QRect& geometry, int maximum) {
    auto* field = new SpinEdit(parent);
    field->setObjectName(QLatin1StringView(name));
    field->setGeometry(geometry);
    // The lower bound of 0 rules out negative distances; with the maxima 999 and 9 used below, the
    // largest entry is 999,9.
    field->setRange(0, maximum);
    field->setFont(ui::pixelFont(21, true));
    return field;
}

FlatButton* button(QWidget* parent, const char* name, const QRect& geometry, const QString& text) {
    auto* b = new FlatButton(text, parent);
    b->setObjectName(QLatin1StringView(name));
    b->setGeometry(geometry);
    b->setFont(ui::pixelFont(11));
    // Push buttons in a dialog are auto-default otherwise, and Enter in a number field could press
    // one.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The callback must not be empty, and whatever it reads must live as long as the dialog can be
// opened.
TForm2::TForm2(std::function<double()> wegstrecke, QWidget* parent)
    : QDialog(parent)
    , m_wegstrecke(std::move(wegstrecke)) {
    setObjectName(u"Form2"_s);
    setWindowTitle(tr("Eingabe Tageskilometer"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ui::pixelFont(11));
    resize(171, 112); // 179 × 139 with the frame and title bar of the layout

    SpinEdit1 = numberField(this, "SpinEdit1", QRect(16, 16, 89, 35), 999);
    // The comma stands between the fields, so 12 and 3 read as 12,3.
    Label1 = new QLabel(u","_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setGeometry(104, 8, 13, 56);
    Label1->setFont(ui::pixelFont(48, true));
    SpinEdit2 = numberField(this, "SpinEdit2", QRect(120, 16, 41, 35), 9);
    JvXPButton1 = button(this, "JvXPButton1", QRect(8, 72, 57, 25), tr("Abbruch"));
    JvXPButton7 = button(this, "JvXPButton7", QRect(72, 72, 90, 25), tr("Übernehmen"));

    // Each call puts its second widget behind its first, so the chain has to be built from front
    // to back.
    setTabOrder(JvXPButton7, JvXPButton1);
    setTabOrder(JvXPButton1, SpinEdit1);
    setTabOrder(SpinEdit1, SpinEdit2);

    connect(JvXPButton1, &FlatButton::clicked, this,
            [this] { guarded(this, [this] { JvXPButton1Click(); }); });
    connect(JvXPButton7, &FlatButton::clicked, this,
            [this] { guarded(this, [this] { JvXPButton7Click(); }); });
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Opened, not restored after being minimised: what the user typed stays.
    if (!event->spontaneous())
        guarded(this, [this] { FormShow(); });
}

void TForm2::FormShow() {
    // Closing by the title bar runs neither button handler, so a 1 from an earlier opening would
    // otherwise survive and look like an acceptance.
    Tag = -1;
    const auto [kilometres, tenths] = calc::tripDialogFields(m_wegstrecke());
    SpinEdit1->setValue(kilometres);
    SpinEdit2->setValue(tenths);
    // Typing starts in the kilometres, although the tab order begins at the accepting button.
    SpinEdit1->setFocus();
}

void TForm2::JvXPButton1Click() {
    Tag = -1;
    reject();
}

void TForm2::JvXPButton7Click() {
    // Set before accept(), whose signals may already run code that looks at Tag.
    Tag = 1;
    accept();
}

} // namespace mirelda::ui
