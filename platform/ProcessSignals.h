#pragma once

#include <functional>

class QObject;

namespace mirelda::platform {

// Sets how the process takes the signals the operating system may send it for what the
// program does. Once, at the start of main(), before any thread is started.
void setUpProcessSignals();

// From now on a request from outside to end the program calls `end` on the event loop of
// `context`'s thread, as often as one comes: on POSIX SIGTERM (a desktop's logout), SIGHUP (its
// terminal closed) and SIGINT (Ctrl+C), handed over through a self-pipe, since a signal handler
// may call nothing of Qt's; on Windows the end of the session, before the system ends the
// process, so `end` must have finished all there is to finish when it returns. A signal the
// program was started with ignored (nohup) stays ignored; the same signal a second time ends
// the program at once, as it would have without this. Once, with the application object made.
void endWhenAsked(QObject* context, std::function<void()> end);

} // namespace mirelda::platform
