#pragma once

#include "platform/FlatButton.h"
#include "ui/main/UnitMain.h"

#include <QString>

// The main window's preset button for `speed`: one of the JvXPButtons, tagged and captioned
// with that speed; null when there is none.
inline FlatButton* presetButton(const TForm1& form, int speed) {
    for (FlatButton* b : form.findChildren<FlatButton*>()) {
        if (b->objectName().startsWith(QStringLiteral("JvXPButton")) && b->tag() == speed &&
            b->text() == QString::number(speed))
            return b;
    }
    return nullptr;
}
