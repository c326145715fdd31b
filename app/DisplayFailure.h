#pragma once

// Without a display the program has nothing to show, and Qt ends inside the application
// object with an English hint and an abort. Installed before that object, this message
// handler turns that end into one line naming each display Qt could not open, in the
// language the windows would speak, and status 1; every other message goes on to the
// handler that was there before.
void installDisplayFailureHandler();
