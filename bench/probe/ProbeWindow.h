#pragma once

#include <QApplication>
#include <QWidget>

namespace probe {

// The program's main window once it is shown, found by its name: the probes include none of
// the program's headers.
inline QWidget* visibleMainWindow() {
    using namespace Qt::StringLiterals;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->objectName() == "Form1"_L1 && top->isVisible())
            return top;
    }
    return nullptr;
}

} // namespace probe
