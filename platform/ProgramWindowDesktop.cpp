#include "platform/ProgramWindow.h"

#include <QScreen>
#include <QWidget>

namespace mirelda::platform {

void showProgramWindow(QWidget& window) {
    // In the middle of the screen, placed before the window system's window is made: moved
    // once made, X11 asks the server for its frame and reports the move back before the first
    // frame, and Windows moves a window it has just placed.
    if (const QScreen* s = window.screen())
        window.move(s->availableGeometry().center() -
                    QPoint(window.width() / 2, window.height() / 2));
    window.show();
}

} // namespace mirelda::platform
