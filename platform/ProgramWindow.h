#pragma once

class QWidget;

namespace mirelda::platform {

// Shows the program's main window the way its system shows programs: on a desktop as a window
// of its own in the middle of the screen; in the browser as the whole of the page's screen
// element, without a title bar, its fixed size scaled to the element (which the page keeps at
// the window's proportions).
void showProgramWindow(QWidget& window);

} // namespace mirelda::platform
