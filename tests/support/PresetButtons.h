#pragma once

#include "platform/FlatButton.h"
#include "ui/main/UnitMain.h"

#include <QString>

// The main window's preset button for `speed`: one of the JvXPButtons, tagged and captioned
// with that speed; null when there is none.
inline mirelda::platform::FlatButton* presetButton(const mirelda::ui::TForm1& form, int speed) {
    for (mirelda::platform::FlatButton* b : form.findChildren<mirelda::platform::FlatButton*>()) {
        if (b->objectName().startsWith(QStringLiteral("JvXPButton")) && b->tag() == speed &&
            b->text() == QString::number(speed))
            return b;
    }
    return nullptr;
}
