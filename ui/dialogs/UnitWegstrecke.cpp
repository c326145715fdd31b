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

TForm2::TForm2(std::function<double()> wegstrecke, QWidget* parent)
    : QDialog(parent)
    , m_wegstrecke(std::move(wegstrecke)) {
    // The window's kind first: changing it later would send every font and colour through
    // the whole layout again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The layout's client area, 171 x 112, is 179 x 139 with the frame and title bar.
    {
        const ui::NamedStyles styles;
        setupUi(this);
    }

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
