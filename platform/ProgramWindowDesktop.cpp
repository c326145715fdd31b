#include "platform/ProgramWindow.h"

#include <QWidget>

namespace mirelda::platform {

void showProgramWindow(QWidget& window) {
    window.show();
}

} // namespace mirelda::platform
