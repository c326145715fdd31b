#pragma once

#include <QString>

#include <cstdint>
#include <system_error>

namespace mirelda::signal {

// Every text the program shows in a message box, and the operating system's reasons
// behind them, written in German and translated through Qt (context "Messages") into the
// program's language. The C library words its reasons after the process locale, which need
// not be the program's language or even installed, so they are worded here.

// Failures of our own that the operating system does not report as such.
enum class FileFault {
    Incomplete = 1, // the file on disk is shorter or longer than what was written
    Link,           // a link where a directory of the program's own belongs
    ForeignOwner,   // a directory of the program's own belongs to another account
    OpenToOthers,   // such a directory may be written by other accounts
    HeldByOther,    // another program keeps the file open, past every retry
    Unexpected,     // anything else that went wrong; the details go to the log
};
std::error_code make_error_code(FileFault fault);

// The reason for an errno value (generic or system category) or a FileFault, in words; a
// value without German words of its own is named by the C library's symbol, never a number.
// An error of the system's own kind (Windows' codes) is worded as the errno value it compares
// equal to, else named by its code.
QString reasonText(std::error_code error);

// "Das Verzeichnis <dir> kann nicht angelegt werden: <reason>", or "... kann nicht benutzt
// werden: <reason>" when it was there but is refused (a link, another account's).
QString cacheDirFailure(const QString& dir, std::error_code error);
// "Die Tondatei <path> kann nicht geschrieben werden: <reason>"
QString toneFileFailure(const QString& path, std::error_code error);
// "Sample rate of 11025 is too Low to play a tone of 6616Hz": kept word for word as the
// program has always shown it.
QString tooHighMessage(std::int32_t frequency);
// For an error that carries no text of its own.
QString unknownError();

// Why the sound output could not start or broke off.
enum class SoundFault {
    NoServer,       // nothing answers at the server's (or the audio service's) address
    Refused,        // the server (or the device) refuses us access
    NoAnswer,       // it did not answer in time
    Stalled,        // it stopped taking the tone while it played
    ConnectionLost, // the connection broke off
    Ended,          // the server ended the playback
    NoOutput,       // the server has no output to play on
    FormatRefused,  // the server (or the device) does not take the tone's format
    NoLibrary,      // the sound system's client library could not be loaded
    NoDevice,       // Windows: no audio output device
    DeviceLost,     // Windows: the device went away (unplugged, disabled, changed format)
    NoAudioService, // Windows: the audio service does not run
    BadTone,        // the tone handed to the player is not one this program makes
    Other,          // anything else; the library's own words for it go to the log
};
// Whom a sound fault is told to: on a desktop the tone goes through its sound server; on
// Windows it goes to a device through the audio service, and no server is to be spoken of; in
// a web page the browser makes the sound, and decides when it may.
enum class SoundWords { Server, Device, Browser };
#ifdef Q_OS_WIN
inline constexpr SoundWords kSystemSoundWords = SoundWords::Device;
#elif defined(Q_OS_WASM)
inline constexpr SoundWords kSystemSoundWords = SoundWords::Browser;
#else
inline constexpr SoundWords kSystemSoundWords = SoundWords::Server;
#endif
QString reasonText(SoundFault fault, SoundWords words = kSystemSoundWords);
// "Die Tonausgabe kann nicht starten: <reason>" or, once it played,
// "Die Tonausgabe ist abgebrochen: <reason>"
QString soundFailure(bool whilePlaying, SoundFault fault, SoundWords words = kSystemSoundWords);

} // namespace mirelda::signal

template <> struct std::is_error_code_enum<mirelda::signal::FileFault> : std::true_type {};
