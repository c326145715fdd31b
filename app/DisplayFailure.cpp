#include "DisplayFailure.h"

#include "platform/Translations.h"

#include <QGuiApplication>
#include <QStringList>
#include <QTranslator>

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

// Said before the application and its translators exist: put into the user's language here,
// from the same compiled-in translation the windows use.
QString translated(const char* german) {
    QTranslator translator;
    if (mirelda::platform::loadProgramTexts(translator, mirelda::platform::programLanguage()))
        if (QString text = translator.translate("DisplayFailure", german); !text.isEmpty())
            return text;
    return QString::fromUtf8(german);
}

QString quoted(const QString& text) {
    return translated(QT_TRANSLATE_NOOP("DisplayFailure", "„%1“")).arg(text);
}

QString displayOf(const QString& platform) {
    if (platform == u"xcb")
        return xDisplay.isEmpty() ? translated(QT_TRANSLATE_NOOP(
                                        "DisplayFailure", "X-Anzeige (DISPLAY ist nicht gesetzt)"))
                                  : translated(QT_TRANSLATE_NOOP("DisplayFailure", "X-Anzeige %1"))
                                        .arg(quoted(xDisplay));
    if (platform.startsWith(u"wayland"))
        return waylandSocket.isEmpty()
                   ? translated(QT_TRANSLATE_NOOP("DisplayFailure", "Wayland-Anzeige %1"))
                         .arg(quoted(qEnvironmentVariable("WAYLAND_DISPLAY", u"wayland-0"_s)))
                   : translated(QT_TRANSLATE_NOOP("DisplayFailure",
                                                  "Wayland-Anzeige über WAYLAND_SOCKET %1"))
                         .arg(quoted(waylandSocket));
    return translated(QT_TRANSLATE_NOOP("DisplayFailure", "Anzeige über %1")).arg(quoted(platform));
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
            const QString line =
                translated(QT_TRANSLATE_NOOP("DisplayFailure",
                                             "Mirelda braucht einen grafischen Desktop; nicht "
                                             "erreichbar: %1."))
                    .arg(tried.join(u", "_s)) +
                u'\n';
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
