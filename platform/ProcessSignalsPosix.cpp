#include "platform/ProcessSignals.h"

#include <csignal>

extern "C" {
// Does nothing: being caught is all it is for.
static void fileSizeLimitReached(int /*signal*/) {}
}

namespace mirelda::platform {

void setUpProcessSignals() {
    // A write past the file-size limit (ulimit -f) raises SIGXFSZ, which by default ends the
    // process and the tone with it. Caught, the write fails with EFBIG instead: the tone cache
    // reports it like a full disk, and the sound library, whose 64 MiB shared-memory pool
    // meets the same limit, falls back to a private pool. Caught rather than ignored: an
    // ignored signal stays ignored in every program started from here (the browser the web
    // link opens), a caught one is back at its default there.
    struct sigaction action {};
    action.sa_handler = fileSizeLimitReached;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGXFSZ, &action, nullptr);
}

} // namespace mirelda::platform
