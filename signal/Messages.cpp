/*
 * Turns error codes and sound faults into translated sentences for the user. File errors go
 * through reasonText(std::error_code), which picks the words by the code's category;
 * cacheDirFailure and toneFileFailure set them into a sentence with the path. Sound faults go
 * through reasonText(SoundFault, SoundWords), which picks the wording for a sound server, a
 * Windows device or a browser, and soundFailure puts the opening before it. Texts are looked up
 * under the context "Messages" at the time of the call, so one already returned does not follow a
 * later change of language.
 */
#include "signal/Messages.h"

#include "signal/WaveFormat.h"
#include "signal/WindowsFiles.h"

#include <QCoreApplication>
#include <QDir>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace mirelda::signal {

namespace {

// Lets a FileFault travel as a std::error_code beside the system's own codes. message() goes
// through reasonText, which answers for this category from its own switch without calling
// message() again, so the two do not loop.
class FileFaultCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "mirelda-file"; }
    std::string message(int value) const override {
        return reasonText(std::error_code(value, *this)).toStdString();
    }
};

// Categories are compared by address, so there must be just this one object: reasonText and
// cacheDirFailure recognise a FileFault by it. As a function's static it is made at first use,
// whatever the order of static initialisation between files.
const FileFaultCategory& fileFaultCategory() {
    static const FileFaultCategory category;
    return category;
}

// The wording follows the C library where it has one (the German one for the source texts,
// the English one for their translation), so the texts read as the user knows them from
// other programs.
const char* errnoWords(int value) {
    // QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves the literal as it
    // is; errnoText does the lookup, so the context must be the same in both places.
    switch (value) {
    case ENOENT:
        return QT_TRANSLATE_NOOP("Messages", "Datei oder Verzeichnis nicht gefunden");
    case EACCES:
        return QT_TRANSLATE_NOOP("Messages", "Keine Berechtigung");
    case EPERM:
        return QT_TRANSLATE_NOOP("Messages", "Die Operation ist nicht erlaubt");
    case EROFS:
        return QT_TRANSLATE_NOOP("Messages", "Das Dateisystem ist nur lesbar");
    case ENOSPC:
        return QT_TRANSLATE_NOOP("Messages", "Auf dem Gerät ist kein Speicherplatz mehr verfügbar");
#ifdef EDQUOT // not on Windows
    case EDQUOT:
        return QT_TRANSLATE_NOOP("Messages",
                                 "Der zugewiesene Plattenplatz (Quota) ist überschritten");
#endif
    case EFBIG:
        return QT_TRANSLATE_NOOP("Messages", "Die Datei ist zu groß");
    case ENOTDIR:
        return QT_TRANSLATE_NOOP("Messages", "Ist kein Verzeichnis");
    case EISDIR:
        return QT_TRANSLATE_NOOP("Messages", "Ist ein Verzeichnis");
    case EEXIST:
        return QT_TRANSLATE_NOOP("Messages", "Die Datei existiert bereits");
    case EIO:
        return QT_TRANSLATE_NOOP("Messages", "Eingabe-/Ausgabefehler");
    case ENAMETOOLONG:
        return QT_TRANSLATE_NOOP("Messages", "Der Dateiname ist zu lang");
    case ELOOP:
        return QT_TRANSLATE_NOOP("Messages", "Zu viele Ebenen aus symbolischen Links");
    case EMFILE:
    case ENFILE:
        return QT_TRANSLATE_NOOP("Messages", "Zu viele offene Dateien");
    case ENOMEM:
        return QT_TRANSLATE_NOOP("Messages", "Nicht genügend Hauptspeicher verfügbar");
    case EBUSY:
        return QT_TRANSLATE_NOOP("Messages", "Das Gerät oder die Ressource ist belegt");
    case EXDEV:
        return QT_TRANSLATE_NOOP("Messages", "Ungültiger Link über Gerätegrenzen hinweg");
    case EINVAL:
        return QT_TRANSLATE_NOOP("Messages", "Das Argument ist ungültig");
    case EAGAIN:
        return QT_TRANSLATE_NOOP("Messages", "Die Ressource ist zur Zeit nicht verfügbar");
    case ENXIO:
        return QT_TRANSLATE_NOOP("Messages", "Kein solches Gerät oder keine solche Adresse");
    case ENODEV:
        return QT_TRANSLATE_NOOP("Messages", "Kein passendes Gerät gefunden");
    case ETXTBSY:
        return QT_TRANSLATE_NOOP("Messages", "Die Datei ist in Benutzung");
#ifdef ESTALE
    case ESTALE:
        return QT_TRANSLATE_NOOP("Messages", "Veralteter Dateizugriff (NFS)");
#endif
    default:
        break;
    }
    return nullptr;
}

// Goes from the most telling answer to the least: the table's words, then with glibc the symbol,
// then a general sentence. EPIPE, say, is not in the table, so glibc gives "Fehler des
// Betriebssystems (EPIPE)" and other C libraries the general sentence. A number that glibc does
// not know yields null and ends there too.
QString errnoText(int value) {
    if (const char* words = errnoWords(value))
        return QCoreApplication::translate("Messages", words);
#ifdef __GLIBC__
    // strerrorname_np is a GNU extension (glibc 2.32); the symbol says more than a number.
    if (const char* symbol = ::strerrorname_np(value))
        return QCoreApplication::translate("Messages", "Fehler des Betriebssystems (%1)")
            .arg(QString::fromLatin1(symbol));
#endif
    return QCoreApplication::translate("Messages", "Unbekannter Fehler des Betriebssystems");
}

} // namespace

// A std::error_code of value 0 counts as no error whatever its category, so a FileFault that is to
// be reported needs a number other than 0; CachePlace::reopen relies on that for Unexpected.
std::error_code make_error_code(FileFault fault) {
    return {static_cast<int>(fault), fileFaultCategory()};
}

QString reasonText(std::error_code error) {
    // The category is asked first, since the number alone says nothing: the same value is another
    // error in another category.
    if (error.category() == fileFaultCategory()) {
        switch (static_cast<FileFault>(error.value())) {
        case FileFault::Incomplete:
            return QCoreApplication::translate("Messages",
                                               "Die Datei wurde nicht vollständig geschrieben");
        case FileFault::Link:
            return QCoreApplication::translate("Messages", "Ist ein Verweis");
        case FileFault::ForeignOwner:
            return QCoreApplication::translate("Messages", "Gehört einem anderen Benutzer");
        case FileFault::OpenToOthers:
            return QCoreApplication::translate("Messages", "Ist für andere Benutzer beschreibbar");
        case FileFault::HeldByOther:
            return QCoreApplication::translate("Messages",
                                               "Ein anderes Programm hält die Datei geöffnet");
        case FileFault::Unexpected:
            return unknownError();
        }
        // Reached by a number that has no case above; an error_code can be built from any int.
        return QCoreApplication::translate("Messages", "Unbekannter Dateifehler");
    }
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return errnoText(error.value());
    // Another category may still map its code to a generic condition: one that maps to permission
    // denied arrives here as EACCES and reads "Keine Berechtigung". Without such a mapping the
    // default condition keeps the code's own category and the test fails. This comes before the
    // Windows case, so that words win over a bare number.
    if (const std::error_condition same = error.default_error_condition();
        same.category() == std::generic_category())
        return errnoText(same.value());
    // Windows' code is what the user can look up, and what help can make sense of.
    if (std::strcmp(error.category().name(), kWindowsCategoryName) == 0)
        return QCoreApplication::translate("Messages", "Fehler des Betriebssystems (Code %1)")
            .arg(error.value());
    return unknownError();
}

QString cacheDirFailure(const QString& dir, std::error_code error) {
    // Our own faults are about a directory that is there: "angelegt" would be untrue.
    const QString text = error.category() == fileFaultCategory()
                             ? QCoreApplication::translate(
                                   "Messages", "Das Verzeichnis %1 kann nicht benutzt werden: %2")
                             : QCoreApplication::translate(
                                   "Messages", "Das Verzeichnis %1 kann nicht angelegt werden: %2");
    // Both values go in with one call, which replaces the markers in a single pass. Chained calls
    // would search the path as well: for a directory named "a%2" the reason would land inside the
    // name too.
    return text.arg(QDir::toNativeSeparators(dir), reasonText(error));
}

QString toneFileFailure(const QString& path, std::error_code error) {
    return QCoreApplication::translate("Messages",
                                       "Die Tondatei %1 kann nicht geschrieben werden: %2")
        .arg(QDir::toNativeSeparators(path), reasonText(error));
}

// The numbers are made strings first: arg() given two integers would take the second as a field
// width, not as the value for %2.
QString tooHighMessage(std::int32_t frequency) {
    return QCoreApplication::translate("Messages",
                                       "Sample rate of %1 is too Low to play a tone of %2Hz")
        .arg(QString::number(kSampleRate), QString::number(frequency));
}

QString unknownError() {
    return QCoreApplication::translate("Messages", "Unbekannter Fehler");
}

namespace {

// What went wrong at a desktop's sound server, in its words.
QString serverReason(SoundFault fault) {
    // The cases are written out with no default, so that a compiler that warns about unhandled
    // enumerators points here when SoundFault grows. reasonText deals with BadTone and the three
    // Windows faults before it calls this, so of the last group only Other gets here.
    switch (fault) {
    case SoundFault::NoServer:
        return QCoreApplication::translate("Messages", "Kein Tonserver erreichbar.");
    case SoundFault::Refused:
        return QCoreApplication::translate("Messages", "Der Tonserver verweigert den Zugriff.");
    case SoundFault::NoAnswer:
        return QCoreApplication::translate("Messages", "Der Tonserver antwortet nicht.");
    // The two seconds are fixed in the text, here and in deviceReason; they hold only while the
    // limit after which Stalled is reported stays the same.
    case SoundFault::Stalled:
        return QCoreApplication::translate("Messages",
                                           "Der Tonserver nimmt seit zwei Sekunden keinen Ton ab.");
    case SoundFault::ConnectionLost:
        return QCoreApplication::translate("Messages",
                                           "Die Verbindung zum Tonserver ist abgebrochen.");
    case SoundFault::Ended:
        return QCoreApplication::translate("Messages", "Der Tonserver hat die Wiedergabe beendet.");
    case SoundFault::NoOutput:
        return QCoreApplication::translate("Messages", "Der Tonserver hat keinen Audioausgang.");
    case SoundFault::FormatRefused:
        return QCoreApplication::translate("Messages",
                                           "Der Tonserver nimmt das Tonformat nicht an.");
    case SoundFault::NoLibrary:
        return QCoreApplication::translate(
            "Messages", "Die Client-Bibliothek des Tonservers fehlt oder ist unbrauchbar.");
    case SoundFault::NoDevice:
    case SoundFault::DeviceLost:
    case SoundFault::NoAudioService:
    case SoundFault::BadTone:
    case SoundFault::Other:
        break;
    }
    return QCoreApplication::translate("Messages", "Der Tonserver meldet einen Fehler.");
}

// The same on Windows, of the device and the audio service.
QString deviceReason(SoundFault fault) {
    // A fault named for a sound server is read as its Windows counterpart: NoServer as the audio
    // service not running, ConnectionLost as the device gone. NoDevice, DeviceLost and
    // NoAudioService come here whatever SoundWords the caller asked for.
    switch (fault) {
    case SoundFault::NoServer:
    case SoundFault::NoAudioService:
        return QCoreApplication::translate("Messages", "Der Windows-Audiodienst läuft nicht.");
    case SoundFault::Refused:
        return QCoreApplication::translate("Messages",
                                           "Das Audioausgabegerät verweigert den Zugriff.");
    case SoundFault::NoAnswer:
        return QCoreApplication::translate("Messages", "Der Windows-Audiodienst antwortet nicht.");
    case SoundFault::Stalled:
        return QCoreApplication::translate(
            "Messages", "Das Audioausgabegerät nimmt seit zwei Sekunden keinen Ton ab.");
    case SoundFault::ConnectionLost:
    case SoundFault::DeviceLost:
        return QCoreApplication::translate("Messages",
                                           "Das Audioausgabegerät ist nicht mehr verfügbar.");
    case SoundFault::Ended:
        return QCoreApplication::translate("Messages",
                                           "Der Windows-Audiodienst hat die Wiedergabe beendet.");
    case SoundFault::NoOutput:
    case SoundFault::NoDevice:
        return QCoreApplication::translate("Messages", "Es ist kein Audioausgabegerät vorhanden.");
    case SoundFault::FormatRefused:
        return QCoreApplication::translate("Messages",
                                           "Das Audioausgabegerät nimmt das Tonformat nicht an.");
    case SoundFault::NoLibrary:
        return QCoreApplication::translate(
            "Messages", "Die Audiobibliothek von Windows fehlt oder ist unbrauchbar.");
    case SoundFault::BadTone:
    case SoundFault::Other:
        break;
    }
    return QCoreApplication::translate("Messages", "Das Audioausgabegerät meldet einen Fehler.");
}

// The same in a web page, of the browser: it has no Web Audio, it keeps the sound from
// starting (no tap or click came first), or it stopped it (a call, the ringer switch, the page
// put away).
QString browserReason(SoundFault fault) {
    // The faults fold into a few sentences by what they mean for the user: no sound possible, not
    // permitted, stopped. NoAnswer stands with Refused, because a context that does not start
    // within the connect limit counts as refused by the browser.
    switch (fault) {
    case SoundFault::NoServer:
    case SoundFault::NoOutput:
    case SoundFault::NoLibrary:
    case SoundFault::NoDevice:
    case SoundFault::NoAudioService:
    case SoundFault::FormatRefused:
        return QCoreApplication::translate("Messages", "Der Browser kann keinen Ton ausgeben.");
    case SoundFault::Refused:
    case SoundFault::NoAnswer:
        return QCoreApplication::translate("Messages",
                                           "Der Browser hat die Tonausgabe nicht freigegeben.");
    case SoundFault::Stalled:
    case SoundFault::ConnectionLost:
    case SoundFault::Ended:
    case SoundFault::DeviceLost:
        return QCoreApplication::translate("Messages",
                                           "Der Browser hat die Tonausgabe angehalten.");
    case SoundFault::BadTone:
    case SoundFault::Other:
        break;
    }
    return QCoreApplication::translate("Messages", "Der Browser meldet einen Fehler.");
}

} // namespace

QString reasonText(SoundFault fault, SoundWords words) {
    // Faults whose wording does not depend on `words` are settled first; the rest go by the
    // caller's choice.
    switch (fault) {
    case SoundFault::BadTone:
        return QCoreApplication::translate("Messages", "Die Tondaten sind unbrauchbar.");
    // Only Windows has these: always in its words.
    case SoundFault::NoDevice:
    case SoundFault::DeviceLost:
    case SoundFault::NoAudioService:
        return deviceReason(fault);
    default:
        switch (words) {
        case SoundWords::Device:
            return deviceReason(fault);
        case SoundWords::Browser:
            return browserReason(fault);
        case SoundWords::Server:
            break;
        }
        return serverReason(fault);
    }
}

// The reason is a whole sentence with its own full stop, so the openings end in a colon and the
// marker. With whilePlaying false, Refused and SoundWords::Server, the untranslated text is "Die
// Tonausgabe kann nicht starten: Der Tonserver verweigert den Zugriff."
QString soundFailure(bool whilePlaying, SoundFault fault, SoundWords words) {
    return (whilePlaying
                ? QCoreApplication::translate("Messages", "Die Tonausgabe ist abgebrochen: %1")
                : QCoreApplication::translate("Messages", "Die Tonausgabe kann nicht starten: %1"))
        .arg(reasonText(fault, words));
}

} // namespace mirelda::signal
