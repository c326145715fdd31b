/*
 * Turns error codes and sound faults into the sentences a user reads, nearly all of them German.
 * File errors arrive as std::error_code, either in the category defined here or in a standard one,
 * and reasonText() looks at the category before the number. The failure functions set that reason
 * behind a sentence that names the path or the stage of playing. Values without a text of their
 * own get a general one, so no message stays empty.
 */
#include "signal/Messages.h"

#include "signal/WaveFormat.h"

#include <QDir>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace mirelda::signal {

namespace {

// message() goes through reasonText(), so code that knows only std::error_code gets the same
// wording, as UTF-8. This cannot recurse: reasonText() never calls message().
class FileFaultCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "mirelda-file"; }
    std::string message(int value) const override {
        return reasonText(std::error_code(value, *this)).toStdString();
    }
};

// Categories are compared by address, so every code must refer to this one object. As a local
// static it is built at first use, also when that happens during static initialisation.
const FileFaultCategory& fileFaultCategory() {
    static const FileFaultCategory category;
    return category;
}

// The wording follows the German C library where it has one, so the texts read as the
// user knows them from other programs.
QString errnoText(int value) {
    switch (value) {
    case ENOENT:
        return u"Datei oder Verzeichnis nicht gefunden"_s;
    case EACCES:
        return u"Keine Berechtigung"_s;
    case EPERM:
        return u"Die Operation ist nicht erlaubt"_s;
    case EROFS:
        return u"Das Dateisystem ist nur lesbar"_s;
    case ENOSPC:
        return u"Auf dem Gerät ist kein Speicherplatz mehr verfügbar"_s;
#ifdef EDQUOT // not every C library has the errors of disk quotas and network shares
    case EDQUOT:
        return u"Der zugewiesene Plattenplatz (Quota) ist überschritten"_s;
#endif
    case EFBIG:
        return u"Die Datei ist zu groß"_s;
    case ENOTDIR:
        return u"Ist kein Verzeichnis"_s;
    case EISDIR:
        return u"Ist ein Verzeichnis"_s;
    case EEXIST:
        return u"Die Datei existiert bereits"_s;
    case EIO:
        return u"Eingabe-/Ausgabefehler"_s;
    case ENAMETOOLONG:
        return u"Der Dateiname ist zu lang"_s;
    case ELOOP:
        return u"Zu viele Ebenen aus symbolischen Links"_s;
    // EMFILE is the limit of the process, ENFILE that of the whole system; the text fits both.
    case EMFILE:
    case ENFILE:
        return u"Zu viele offene Dateien"_s;
    case ENOMEM:
        return u"Nicht genügend Hauptspeicher verfügbar"_s;
    case EBUSY:
        return u"Das Gerät oder die Ressource ist belegt"_s;
    case EXDEV:
        return u"Ungültiger Link über Gerätegrenzen hinweg"_s;
    case EINVAL:
        return u"Das Argument ist ungültig"_s;
    case EAGAIN:
        return u"Die Ressource ist zur Zeit nicht verfügbar"_s;
    case ENXIO:
        return u"Kein solches Gerät oder keine solche Adresse"_s;
    case ENODEV:
        return u"Kein passendes Gerät gefunden"_s;
    case ETXTBSY:
        return u"Die Datei ist in Benutzung"_s;
#ifdef ESTALE
    case ESTALE:
        return u"Veralteter Dateizugriff (NFS)"_s;
#endif
    default:
        break;
    }
#ifdef __GLIBC__
    // strerrorname_np is a GNU extension (glibc 2.32); the symbol says more than a number.
    if (const char* symbol = ::strerrorname_np(value))
        return u"Fehler des Betriebssystems (%1)"_s.arg(QString::fromLatin1(symbol));
#endif
    // Reached for an unlisted value when the C library is not glibc or has no symbol for the
    // number.
    return u"Unbekannter Fehler des Betriebssystems"_s;
}

} // namespace

// The number means something only together with its category; under the generic one it would be
// read as an errno.
std::error_code make_error_code(FileFault fault) {
    return {static_cast<int>(fault), fileFaultCategory()};
}

QString reasonText(std::error_code error) {
    // Must come before any look at the value, since the numbers overlap: 2 is ENOENT in the
    // generic category, but a FileFault number here.
    if (error.category() == fileFaultCategory()) {
        switch (static_cast<FileFault>(error.value())) {
        case FileFault::Incomplete:
            return u"Die Datei wurde nicht vollständig geschrieben"_s;
        case FileFault::Link:
            return u"Ist ein Verweis"_s;
        case FileFault::ForeignOwner:
            return u"Gehört einem anderen Benutzer"_s;
        case FileFault::OpenToOthers:
            return u"Ist für andere Benutzer beschreibbar"_s;
        case FileFault::Unexpected:
            return unknownError();
        }
        // An error_code can carry any int, so a value outside the enumeration ends here.
        return u"Unbekannter Dateifehler"_s;
    }
    if (error.category() == std::generic_category() || error.category() == std::system_category())
        return errnoText(error.value());
    // The numbers of a foreign category are not errno values, so none is looked up.
    return unknownError();
}

QString cacheDirFailure(const QString& dir, std::error_code error) {
    // Our own faults are about a directory that is there: "angelegt" would be untrue.
    const QString text = error.category() == fileFaultCategory()
                             ? u"Das Verzeichnis %1 kann nicht benutzt werden: %2"_s
                             : u"Das Verzeichnis %1 kann nicht angelegt werden: %2"_s;
    // Both places are filled in one call on purpose. With two chained calls, a directory named
    // "a%2" would have the reason inserted into its own name.
    return text.arg(QDir::toNativeSeparators(dir), reasonText(error));
}

QString toneFileFailure(const QString& path, std::error_code error) {
    return u"Die Tondatei %1 kann nicht geschrieben werden: %2"_s.arg(
        QDir::toNativeSeparators(path), reasonText(error));
}

QString tooHighMessage(std::int32_t frequency) {
    // The form of arg() that fills several places at once takes strings, hence the conversions.
    return u"Sample rate of %1 is too Low to play a tone of %2Hz"_s.arg(QString::number(SampleRate),
                                                                        QString::number(frequency));
}

QString unknownError() {
    return u"Unbekannter Fehler"_s;
}

QString reasonText(SoundFault fault) {
    switch (fault) {
    case SoundFault::NoServer:
        return u"Kein Tonserver erreichbar."_s;
    case SoundFault::Refused:
        return u"Der Tonserver verweigert den Zugriff."_s;
    case SoundFault::NoAnswer:
        return u"Der Tonserver antwortet nicht."_s;
    case SoundFault::ConnectionLost:
        return u"Die Verbindung zum Tonserver ist abgebrochen."_s;
    case SoundFault::Ended:
        return u"Der Tonserver hat die Wiedergabe beendet."_s;
    case SoundFault::NoOutput:
        return u"Der Tonserver hat keinen Audioausgang."_s;
    case SoundFault::FormatRefused:
        return u"Der Tonserver nimmt das Tonformat nicht an."_s;
    case SoundFault::NoLibrary:
        return u"Die Audiobibliothek libpulse.so.0 fehlt oder ist unbrauchbar."_s;
    case SoundFault::BadTone:
        return u"Die Tondaten sind unbrauchbar."_s;
    // Shares the general text below with values outside the enumeration.
    case SoundFault::Other:
        break;
    }
    return u"Der Tonserver meldet einen Fehler."_s;
}

// For a refused image WavePlayer passes false and BadTone, which gives "Die Tonausgabe kann nicht
// starten: Die Tondaten sind unbrauchbar."
QString soundFailure(bool whilePlaying, SoundFault fault) {
    return (whilePlaying ? u"Die Tonausgabe ist abgebrochen: %1"_s
                         : u"Die Tonausgabe kann nicht starten: %1"_s)
        .arg(reasonText(fault));
}

} // namespace mirelda::signal
