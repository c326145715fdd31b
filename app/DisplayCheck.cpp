#include "DisplayCheck.h"

#include <QByteArray>
#include <QLibrary>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The display Qt will open: the platform named by -platform or QT_QPA_PLATFORM (a list of
// ones to try, separated by ';'), or else the one the desktop session runs.
struct Platform {
    QString name;    // "xcb", "wayland", ...
    QString display; // the display it opens, empty when none is set
};

QByteArray argumentValue(int argc, char** argv, const char* option) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], option) == 0 ||
            (argv[i][0] == '-' && qstrcmp(argv[i] + 1, option) == 0))
            return argv[i + 1];
    }
    return {};
}

QString xDisplay(int argc, char** argv) {
    const QByteArray given = argumentValue(argc, argv, "-display");
    return QString::fromLocal8Bit(given.isEmpty() ? qgetenv("DISPLAY") : given);
}

QString waylandDisplay() {
    const QByteArray name = qgetenv("WAYLAND_DISPLAY");
    return name.isEmpty() ? u"wayland-0"_s : QString::fromLocal8Bit(name);
}

QList<Platform> platformsToTry(int argc, char** argv) {
    QByteArray names = argumentValue(argc, argv, "-platform");
    if (names.isEmpty())
        names = qgetenv("QT_QPA_PLATFORM");
    QList<Platform> platforms;
    if (names.isEmpty()) {
        // Qt's default here is X11; a Wayland session may give Wayland first.
        if (qgetenv("XDG_SESSION_TYPE") == "wayland" ||
            qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
            platforms.append({u"wayland"_s, waylandDisplay()});
        platforms.append({u"xcb"_s, xDisplay(argc, argv)});
        return platforms;
    }
    for (const QByteArray& entry : names.split(';')) {
        // "xcb:option=value" carries options after the name.
        const QString name = QString::fromLocal8Bit(entry.split(':').constFirst()).trimmed();
        if (name == u"xcb")
            platforms.append({name, xDisplay(argc, argv)});
        else if (name.startsWith(u"wayland"))
            platforms.append({name, waylandDisplay()});
        else if (!name.isEmpty())
            platforms.append({name, {}});
    }
    return platforms;
}

// The connection that proved the X server there, held until the application object has its
// own: an X server whose last client leaves resets itself, which takes it tens of
// milliseconds, and a server without other clients (a bare Xvfb, xinit without a window
// manager) would do that between the two.
struct HeldConnection {
    void* connection = nullptr;
    void (*disconnect)(void*) = nullptr;

    void release() {
        if (connection)
            disconnect(std::exchange(connection, nullptr));
    }
};
HeldConnection heldX;

// Each client library is opened only to try the connection; Qt's platform plugin loads the
// same library anyway.
bool xReachable(const QString& display) {
    if (display.isEmpty())
        return false;
    QLibrary xcb(u"xcb"_s, 1);
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(xcb.resolve("xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(xcb.resolve("xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(xcb.resolve("xcb_disconnect"));
    if (!connect || !hasError || !disconnect)
        return false;
    // A server that refuses says why, and the library writes that straight to standard
    // error; our own line says it instead.
    std::fflush(stderr);
    const int savedError = ::dup(STDERR_FILENO);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet >= 0) {
        if (savedError >= 0)
            ::dup2(quiet, STDERR_FILENO);
        ::close(quiet);
    }
    void* connection = connect(display.toLocal8Bit().constData(), nullptr);
    if (savedError >= 0) {
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedError);
    }
    if (hasError(connection) != 0) {
        disconnect(connection); // also frees a failed connection
        return false;
    }
    heldX.release(); // a display tried before, on another X server
    heldX = {connection, disconnect};
    return true;
}

bool waylandReachable(const QString& display) {
    QLibrary client(u"wayland-client"_s, 0);
    using Connect = void* (*)(const char*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(client.resolve("wl_display_connect"));
    const auto disconnect = reinterpret_cast<Disconnect>(client.resolve("wl_display_disconnect"));
    if (!connect || !disconnect)
        return false;
    void* connection = connect(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    disconnect(connection);
    return true;
}

bool reachable(const Platform& platform) {
    if (platform.name == u"xcb")
        return xReachable(platform.display);
    if (platform.name.startsWith(u"wayland"))
        return waylandReachable(platform.display);
    return true; // offscreen, minimal, vnc, ...: Qt itself says whether it can start them
}

QString quoted(const QString& text) {
    return u"„"_s + text + u"“"_s;
}

// The one line, naming each display tried.
QString refusal(const QList<Platform>& platforms) {
    QStringList tried;
    for (const Platform& p : platforms) {
        if (p.name == u"xcb")
            tried << (p.display.isEmpty() ? u"X-Anzeige (DISPLAY ist nicht gesetzt)"_s
                                          : u"X-Anzeige "_s + quoted(p.display));
        else if (p.name.startsWith(u"wayland"))
            tried << u"Wayland-Anzeige "_s + quoted(p.display);
        else
            tried << u"Anzeige über "_s + quoted(p.name);
    }
    return u"Mirelda braucht einen grafischen Desktop; nicht erreichbar: %1."_s.arg(
        tried.join(u", "_s));
}

void sayRefused(const QString& line) {
    std::fputs(qPrintable(line + u'\n'), stderr);
    std::fflush(stderr);
}

// While the application object connects: its warnings are held back, and a fatal message
// (no platform could start) becomes our line and status 1, without abort or core dump.
struct Guard {
    QtMessageHandler previous = nullptr;
    QString line;
    struct Held {
        QtMsgType type;
        std::string category, file, function;
        int lineNumber;
        QString message;
    };
    std::vector<Held> held;
};
Guard* guard = nullptr;

void guardedHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        sayRefused(guard->line);
        std::_Exit(1);
    }
    guard->held.push_back({type, context.category ? context.category : "",
                           context.file ? context.file : "",
                           context.function ? context.function : "", context.line, message});
}

} // namespace

bool displayReachable(int argc, char** argv) {
    const QList<Platform> platforms = platformsToTry(argc, argv);
    bool any = platforms.isEmpty();
    for (const Platform& p : platforms)
        any = any || reachable(p);
    if (!any) {
        sayRefused(refusal(platforms));
        return false;
    }
    static Guard startGuard;
    guard = &startGuard;
    guard->line = refusal(platforms);
    guard->previous = qInstallMessageHandler(guardedHandler);
    return true;
}

void displayOpened() {
    heldX.release();
    if (!guard)
        return;
    qInstallMessageHandler(guard->previous);
    // What Qt said while it connected, said now.
    for (const Guard::Held& h : std::exchange(guard->held, {})) {
        const QMessageLogContext context(h.file.c_str(), h.lineNumber, h.function.c_str(),
                                         h.category.c_str());
        qt_message_output(h.type, context, h.message);
    }
    guard = nullptr;
}
