#include "DisplayFailure.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

QtMessageHandler previous = nullptr;

// What Qt said it could not open, as it tried each platform in turn.
std::mutex mutex;
QStringList tried;
QString xDisplay;      // DISPLAY, until Qt names the one it tried (-display)
QString waylandSocket; // read first: the client library takes it out of the environment

QString quoted(const QString& text) {
    return u"„"_s + text + u"“"_s;
}

QString displayOf(const QString& platform) {
    if (platform == u"xcb")
        return xDisplay.isEmpty() ? u"X-Anzeige (DISPLAY ist nicht gesetzt)"_s
                                  : u"X-Anzeige "_s + quoted(xDisplay);
    if (platform.startsWith(u"wayland"))
        return waylandSocket.isEmpty()
                   ? u"Wayland-Anzeige "_s +
                         quoted(qEnvironmentVariable("WAYLAND_DISPLAY", u"wayland-0"_s))
                   : u"Wayland-Anzeige über WAYLAND_SOCKET "_s + quoted(waylandSocket);
    return u"Anzeige über "_s + quoted(platform);
}

// Qt's X platform names the display it could not open, then Qt each platform it gave up.
void note(const char* category, const QString& message) {
    static const QString xFailed = u"could not connect to display "_s;
    const std::lock_guard lock(mutex);
    if (std::strcmp(category, "qt.qpa.xcb") == 0 && message.startsWith(xFailed))
        xDisplay = message.mid(xFailed.size());
    else if (std::strcmp(category, "qt.qpa.plugin") == 0 &&
             message.contains(u"the Qt platform plugin \""))
        tried << displayOf(message.section(u'"', 1, 1));
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::strncmp(context.category, "qt.qpa.", 7) == 0)
        note(context.category, message);
    // Fatal before any platform runs, once Qt gave up on each: none could start.
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty()) {
        const std::lock_guard lock(mutex);
        if (!tried.isEmpty()) {
            const QString line = u"Mirelda braucht einen grafischen Desktop; nicht erreichbar: "_s +
                                 tried.join(u", "_s) + u".\n"_s;
            std::fputs(qPrintable(line), stderr);
            std::fflush(stderr);
            std::_Exit(1); // no abort, no core dump
        }
    }
    previous(type, context, message);
}

} // namespace

void installDisplayFailureHandler() {
    xDisplay = qEnvironmentVariable("DISPLAY");
    waylandSocket = qEnvironmentVariable("WAYLAND_SOCKET");
    previous = qInstallMessageHandler(handler);
}
