#include "platform/ProcessSignals.h"

#include <QDebug>
#include <QObject>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

// The writing end of the self-pipe, for the handler below.
std::atomic<int> g_endRequests{-1};
static_assert(std::atomic<int>::is_always_lock_free);

} // namespace

extern "C" {
// Does nothing: being caught is all it is for.
static void fileSizeLimitReached(int /*signal*/) {}

// Only what a signal handler may do: one byte into the pipe, errno as it was.
static void endRequested(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_endRequests.load(), &byte, 1);
    errno = saved;
}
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

void endWhenAsked(QObject* context, std::function<void()> end) {
    // Closed on exec, so the browser the web link starts holds no end of it; the writing end
    // never blocks the handler: a full pipe has a request in it already.
    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0) {
        qWarning() << "signals to end the program end it at once:" << std::strerror(errno);
        return;
    }
    g_endRequests.store(ends[1]);
    auto* notifier = new QSocketNotifier(ends[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [fd = ends[0], end = std::move(end)] {
                         char bytes[16];
                         while (::read(fd, bytes, sizeof bytes) > 0) {
                         }
                         end();
                     });
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) != 0 || before.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = endRequested;
        sigemptyset(&action.sa_mask);
        // Back at its default once taken: asked twice, the program does not wait any longer.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

} // namespace mirelda::platform
