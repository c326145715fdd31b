// The sound output's reasons in the words of the system they are told on: a desktop's sound
// server on Linux, the device and the audio service on Windows, where no server is to be
// spoken of. Every reason is a text of its own (the message says what went wrong).

#include "signal/Messages.h"

#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace mirelda::signal;

// Qt Test stores table cells by metatype, so both enums are declared to Qt here for addColumn and
// QFETCH to carry them. The macros specialise a Qt template and therefore stand outside every
// namespace, with the full names.
Q_DECLARE_METATYPE(mirelda::signal::SoundFault)
Q_DECLARE_METATYPE(mirelda::signal::SoundWords)

namespace {

// C++ cannot walk an enum, so the faults are listed by hand. A new one must be added here too, or
// the loop over forbidden words passes without looking at its text.
const QList<SoundFault> kAllFaults = {
    SoundFault::NoServer,       SoundFault::Refused,        SoundFault::NoAnswer,
    SoundFault::ConnectionLost, SoundFault::Ended,          SoundFault::NoOutput,
    SoundFault::FormatRefused,  SoundFault::NoLibrary,      SoundFault::NoDevice,
    SoundFault::DeviceLost,     SoundFault::NoAudioService, SoundFault::BadTone,
    SoundFault::Other,          SoundFault::Stalled,
};

} // namespace

class TestMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void soundReasons_data();
    void soundReasons();
    void noServerOnWindowsNoLibraryFileAnywhere();
    void thisSystemsWords();
};

// Qt Test pairs this slot with soundReasons by the _data suffix and runs that test once per row.
// NoAnswer, ConnectionLost, Ended and NoOutput have no row; their texts meet only the
// forbidden-word test.
void TestMessages::soundReasons_data() {
    QTest::addColumn<SoundFault>("fault");
    QTest::addColumn<SoundWords>("words");
    QTest::addColumn<QString>("reason");
    // Both vocabularies are passed explicitly, so the device rows run on Linux too, and the server
    // rows on Windows.
    const auto server = SoundWords::Server;
    const auto device = SoundWords::Device;
    // A desktop's: as they have always been, but for the library, named by its job.
    QTest::newRow("no server") << SoundFault::NoServer << server << u"Kein Tonserver erreichbar."_s;
    QTest::newRow("server refuses")
        << SoundFault::Refused << server << u"Der Tonserver verweigert den Zugriff."_s;
    QTest::newRow("server's format")
        << SoundFault::FormatRefused << server << u"Der Tonserver nimmt das Tonformat nicht an."_s;
    QTest::newRow("server's library")
        << SoundFault::NoLibrary << server
        << u"Die Client-Bibliothek des Tonservers fehlt oder ist unbrauchbar."_s;
    QTest::newRow("server's other")
        << SoundFault::Other << server << u"Der Tonserver meldet einen Fehler."_s;
    // What the Windows output reports.
    QTest::newRow("device refuses")
        << SoundFault::Refused << device << u"Das Audioausgabegerät verweigert den Zugriff."_s;
    QTest::newRow("device's format") << SoundFault::FormatRefused << device
                                     << u"Das Audioausgabegerät nimmt das Tonformat nicht an."_s;
    QTest::newRow("device stalls")
        << SoundFault::Stalled << device
        << u"Das Audioausgabegerät nimmt seit zwei Sekunden keinen Ton ab."_s;
    QTest::newRow("device's other")
        << SoundFault::Other << device << u"Das Audioausgabegerät meldet einen Fehler."_s;
    QTest::newRow("no device") << SoundFault::NoDevice << device
                               << u"Es ist kein Audioausgabegerät vorhanden."_s;
    QTest::newRow("device lost") << SoundFault::DeviceLost << device
                                 << u"Das Audioausgabegerät ist nicht mehr verfügbar."_s;
    QTest::newRow("no audio service")
        << SoundFault::NoAudioService << device << u"Der Windows-Audiodienst läuft nicht."_s;
    // The player's own, the same everywhere.
    QTest::newRow("bad tone, server")
        << SoundFault::BadTone << server << u"Die Tondaten sind unbrauchbar."_s;
    // BadTone stands under both vocabularies with one text: if its reason began to depend on the
    // words, one of the two rows would fail.
    QTest::newRow("bad tone, device")
        << SoundFault::BadTone << device << u"Die Tondaten sind unbrauchbar."_s;
}

void TestMessages::soundReasons() {
    QFETCH(SoundFault, fault);
    QFETCH(SoundWords, words);
    QFETCH(QString, reason);
    QCOMPARE(reasonText(fault, words), reason);
    // The flag picks the opening: true for output that broke off, false for output that could not
    // start. With true, the row "no server" must give exactly "Die Tonausgabe ist abgebrochen:
    // Kein Tonserver erreichbar."
    QCOMPARE(soundFailure(true, fault, words), u"Die Tonausgabe ist abgebrochen: "_s + reason);
    QCOMPARE(soundFailure(false, fault, words), u"Die Tonausgabe kann nicht starten: "_s + reason);
}

void TestMessages::noServerOnWindowsNoLibraryFileAnywhere() {
    for (const SoundWords words : {SoundWords::Server, SoundWords::Device}) {
        for (const SoundFault fault : kAllFaults) {
            const QString reason = reasonText(fault, words);
            // The text is passed along as the failure message, because a loop has no row name to
            // show which fault failed.
            QVERIFY2(!reason.contains(u".so"_s) && !reason.contains(u".dll"_s), qPrintable(reason));
            // With device words even NoServer must do without the term. Ignoring case catches
            // "Server" as well as the end of "Tonserver".
            if (words == SoundWords::Device)
                QVERIFY2(!reason.contains(u"server"_s, Qt::CaseInsensitive), qPrintable(reason));
        }
    }
}

void TestMessages::thisSystemsWords() {
#ifdef Q_OS_WIN
    QCOMPARE(kSystemSoundWords, SoundWords::Device);
#else
    QCOMPARE(kSystemSoundWords, SoundWords::Server);
#endif
    // Leaving out the words must mean this system's. Refused can show that because its two texts
    // differ; BadTone reads the same either way and would prove nothing.
    QCOMPARE(reasonText(SoundFault::Refused), reasonText(SoundFault::Refused, kSystemSoundWords));
}

QTEST_GUILESS_MAIN(TestMessages)
#include "tst_messages.moc"
