#pragma once

// Without a display the program has nothing to show. Qt would abort inside the application
// object with an English hint and a core dump; we say it in one German line instead and end
// with status 1.
//
// Call displayReachable() before the application object is made: it tries the display that
// Qt is going to open (X11 or Wayland; other platforms such as offscreen are taken as they
// are) and, on success, stands guard over the application object's own connection, which
// can still be refused a moment later; the trial connection to an X server stays open until
// then. Call displayOpened() once the object exists.
bool displayReachable(int argc, char** argv);
void displayOpened();
