// Faults of the tone cache met through the window, as a user meets them: a preset pressed
// while the output is off (it also arms the delayed restart). Afterwards the output either
// loops the exact tone with nothing said, or it is off with exactly one message giving
// the real reason; nothing incomplete or temporary stays in the cache and the chosen
// speed stays as the user set it. The cache is looked for and written off the window thread,
// so a failure may come a moment after the click.

#include "MainWindowFixture.h"
#include "OutputProbe.h"
#include "tests/support/Files.h"
#include "tests/support/RootFixtures.h"
#include "tests/support/SyncGate.h"

#include "platform/FlatButton.h"
#include "platform/GradientSlider.h"
#include "platform/Led.h"
#include "platform/ProcessSignals.h"
#include "platform/WavePlayer.h"
#include "signal/Messages.h"
#include "signal/ToneSynth.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QtTest>

#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

using namespace Qt::StringLiterals;

using namespace mirelda;
using namespace mirelda::ui;

namespace {

constexpr int kSpeed = 30;
constexpr int kFrequency = 24;
constexpr uid_t kNobody = 65534;

bool run(const QByteArray& command) {
    return std::system(command.constData()) == 0;
}

} // namespace

class TestCacheFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void presetMeetsFault_data();
    void presetMeetsFault();
};

// As the program does first thing: a write past the file-size limit fails, it ends nothing.
void TestCacheFaults::initTestCase() {
    platform::setUpProcessSignals();
}

void TestCacheFaults::presetMeetsFault_data() {
    QTest::addColumn<QString>("fault");
    // Empty: the tone is written anew and plays. Else the message, {sound} and {tone} the
    // cache directory and the tone file.
    QTest::addColumn<QString>("message");
    const QString file = u"Die Tondatei {tone} kann nicht geschrieben werden: "_s;
    const QString made = u"Das Verzeichnis {sound} kann nicht angelegt werden: "_s;
    const QString used = u"Das Verzeichnis {sound} kann nicht benutzt werden: "_s;
    for (const char* replaced :
         {"other frequency", "silence", "other level", "16-bit tone of the right size", "empty",
          "cut short", "header only", "random bytes", "50 MB of zeros", "FIFO", "link to /dev/zero",
          "cache directory removed", "killed writer's temporary", "file vanishes after its check",
          "slowed sync"})
        QTest::newRow(replaced) << QString::fromLatin1(replaced) << QString();
    QTest::newRow("directory in its place")
        << u"directory in its place"_s << file + u"Ist ein Verzeichnis"_s;
    // The directory's own reason, not the "not found" of the file that follows from it.
    QTest::newRow("cache directory is a file")
        << u"cache directory is a file"_s << made + u"Ist kein Verzeichnis"_s;
    QTest::newRow("cache directory cannot be made")
        << u"cache directory cannot be made"_s << made + u"Keine Berechtigung"_s;
    // Made again, a link would be followed into wherever it points: refused.
    QTest::newRow("a link in place of the cache directory")
        << u"a link in place of the cache directory"_s << used + u"Ist ein Verweis"_s;
    QTest::newRow("cache directory read-only")
        << u"cache directory read-only"_s << file + u"Keine Berechtigung"_s;
    QTest::newRow("file size limit") << u"file size limit"_s << file + u"Die Datei ist zu groß"_s;
    QTest::newRow("disk full") << u"disk full"_s
                               << file + u"Auf dem Gerät ist kein Speicherplatz mehr verfügbar"_s;
}

void TestCacheFaults::presetMeetsFault() {
    QFETCH(QString, fault);
    QFETCH(QString, message);
    // A disk full from the start must be there before the window opens its cache directory:
    // what is mounted over it later is never seen through the open directory.
    const bool fullFromTheStart = fault == u"disk full";
    MainWindowFixture f(!fullFromTheStart);
    TForm1& w = *f.form1;
    const QString sound = f.soundDir();
    const QString tone = sound + u"/24.wav"_s;
    const QByteArray image = signal::makeToneImage(kFrequency, 1000, 60);
    const QByteArray sound8 = QFile::encodeName(sound);
    QVERIFY(QFileInfo(sound).isDir() || fullFromTheStart);
    QString temporary; // a killed writer's

    // Set by the faults that need to be undone before the program directory goes.
    bool mounted = false;
    bool limited = false;
    bool asNobody = false;
    rlimit oldLimit{};
    const auto undo = qScopeGuard([&] {
        syncGate().release();
        if (asNobody)
            ::setfsuid(0);
        if (limited)
            ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        if (mounted) // lazily: the window still holds the directory open
            (void)run("umount -l '" + sound8 + "'");
        QFile::setPermissions(sound, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(f.programDir.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        w.waitForToneWrites();
    });
    // Root is refused nothing; a file-system user of nobody's is (and loses the override
    // privilege with it). The way there must be open to nobody, who keeps root's group. The
    // cache's own thread starts with the click and takes the file-system user of the thread
    // that starts it.
    const auto actAsNobody = [&] {
        if (::geteuid() != 0)
            return true;
        ::setfsuid(kNobody);
        // setfsuid answers with the previous id only: ask again to see it took.
        asNobody = static_cast<uid_t>(::setfsuid(kNobody)) == kNobody;
        return asNobody;
    };
    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                        QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;

    if (fault == u"other frequency") {
        QVERIFY(writeFile(tone, signal::makeToneImage(kFrequency * 2, 1000, 60)));
    } else if (fault == u"silence") {
        QVERIFY(writeFile(tone, image.left(46) + QByteArray(image.size() - 46, char(127))));
    } else if (fault == u"other level") {
        QVERIFY(writeFile(tone, signal::makeToneImage(kFrequency, 1000, 30)));
    } else if (fault == u"16-bit tone of the right size") {
        QByteArray other = image;
        other[28] = char(0x22); // 22050 bytes a second
        other[29] = char(0x56);
        other[32] = 2;
        other[34] = 16;
        QVERIFY(writeFile(tone, other));
    } else if (fault == u"cache directory removed") {
        QVERIFY(QDir(sound).removeRecursively());
    } else if (fault == u"cache directory cannot be made") {
        QVERIFY(QDir(sound).removeRecursively());
        QVERIFY(QFile::setPermissions(f.programDir.path(), readOnly));
        if (::geteuid() == 0 && !rootFixturesAsked())
            QSKIP(rootFixturesSkipReason());
        QVERIFY2(actAsNobody(), "cannot act as nobody on the file system");
    } else if (fault == u"killed writer's temporary") {
        const pid_t gone = ::fork();
        QVERIFY(gone >= 0);
        if (gone == 0)
            ::_exit(0);
        QCOMPARE(::waitpid(gone, nullptr, 0), gone);
        temporary = sound + u"/.%1.wav.%2-0.tmp"_s.arg(kFrequency).arg(gone);
        QVERIFY(writeFile(temporary, image.left(8192)));
        QFile left(temporary); // from an earlier run
        QVERIFY(left.open(QIODevice::ReadWrite) &&
                left.setFileTime(QDateTime::currentDateTime().addSecs(-60),
                                 QFileDevice::FileModificationTime));
    } else if (fault == u"file vanishes after its check") {
        QVERIFY(writeFile(tone, image));
    } else if (fault == u"slowed sync") {
        syncGate().hold();
    } else if (fault == u"empty") {
        QVERIFY(writeFile(tone, {}));
    } else if (fault == u"cut short") {
        QVERIFY(writeFile(tone, image.left(5000)));
    } else if (fault == u"header only") {
        QVERIFY(writeFile(tone, image.left(46)));
    } else if (fault == u"random bytes") {
        QByteArray noise(image.size(), Qt::Uninitialized);
        for (char& c : noise)
            c = static_cast<char>(QRandomGenerator::global()->bounded(256));
        QVERIFY(writeFile(tone, noise));
    } else if (fault == u"50 MB of zeros") {
        QFile file(tone);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64{50} * 1024 * 1024));
    } else if (fault == u"FIFO") {
        QCOMPARE(::mkfifo(QFile::encodeName(tone).constData(), 0644), 0);
    } else if (fault == u"link to /dev/zero") {
        QVERIFY(QFile::link(u"/dev/zero"_s, tone));
    } else if (fault == u"directory in its place") {
        QVERIFY(QDir(sound).mkdir(u"24.wav"_s));
    } else if (fault == u"cache directory is a file") {
        QVERIFY(QDir(sound).removeRecursively());
        QVERIFY(writeFile(sound, "not a directory"));
    } else if (fault == u"a link in place of the cache directory") {
        QVERIFY(QDir(sound).removeRecursively());
        QVERIFY(QDir(f.programDir.path()).mkdir(u"elsewhere"_s));
        QVERIFY(QFile::link(f.programDir.filePath(u"elsewhere"_s), sound));
    } else if (fault == u"cache directory read-only") {
        QVERIFY(QFile::setPermissions(sound, readOnly));
        QVERIFY(QFile::setPermissions(f.programDir.path(), readOnly | QFile::WriteOwner));
        if (::geteuid() == 0 && !rootFixturesAsked())
            QSKIP(rootFixturesSkipReason());
        QVERIFY2(actAsNobody(), "cannot act as nobody on the file system");
    } else if (fault == u"file size limit") {
        // A write failing below Qt without privileges; the signal that goes with it is caught
        // since the start, as in the program.
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
        rlimit tight = oldLimit;
        tight.rlim_cur = 4096;
        limited = ::setrlimit(RLIMIT_FSIZE, &tight) == 0;
        QVERIFY(limited);
    } else if (fault == u"disk full") {
        if (!rootFixturesAsked()) // a full disk needs a tiny tmpfs, which only root may mount
            QSKIP(rootFixturesSkipReason());
        // 8 KiB: part of the tone fits, then the disk is full.
        QVERIFY(QDir().mkdir(sound));
        mounted = run("mount -t tmpfs -o size=8k,mode=0700 tmpfs '" + sound8 + "'");
        if (!mounted)
            QSKIP("this machine does not let root mount a tmpfs");
        f.showWindow();
    } else {
        QFAIL(qPrintable(u"unknown fault: "_s + fault));
    }

    ModalWatcher catcher;
    QTest::mouseClick(w.JvXPButton1, Qt::LeftButton);
    if (asNobody) {
        ::setfsuid(0);
        asNobody = false;
    }

    QCOMPARE(w.TrackBar1->position(), kSpeed);
    QCOMPARE(w.Label24->text(), u"30 km/h"_s);
    auto* timer1 = f.find<QTimer>("Timer1");
    auto* timer2 = f.find<QTimer>("Timer2");
    const QByteArray samples = image.mid(46);
    const auto playsTheTone = [&] {
        return w.JvWavePlayer1->isPlaying() && f.output->sounding && f.output->last &&
               f.output->last->samples == samples;
    };

    if (fault == u"slowed sync") {
        // The tone plays from memory while its file is still on its way to the disk.
        QTRY_VERIFY(syncGate().someoneWaits());
        QVERIFY(playsTheTone());
        QVERIFY(!QFileInfo::exists(tone));
        syncGate().release();
    } else if (fault == u"file vanishes after its check") {
        // Found complete and recorded; gone before the delayed restart plays it again.
        w.waitForToneWrites();
        QVERIFY(playsTheTone());
        QVERIFY(QFile::remove(tone));
    }

    if (message.isEmpty()) {
        QVERIFY(QTest::qWaitFor([&] { return !timer1->isActive(); }, 5000));
        w.waitForToneWrites();
        QCoreApplication::processEvents();
        QCOMPARE(int(catcher.boxes().size()), 0);
        QVERIFY(w.CheckBox1->isChecked() && w.JvLED1->status() && timer2->isActive());
        QVERIFY(playsTheTone());
        QVERIFY(QFileInfo(tone).isFile() && !QFileInfo(tone).isSymLink());
        QCOMPARE(readAll(tone), image);
        // What a killed writer left went when the cache was first used.
        QTRY_COMPARE(entries(sound), QStringList{u"24.wav"_s});
        return;
    }

    // One message, and no delayed restart left to say it again. The writer's thread finds the
    // failure, at once on a quick disk or a moment after the click.
    QTRY_COMPARE(int(catcher.boxes().size()), 1);
    if (limited) {
        ::setrlimit(RLIMIT_FSIZE, &oldLimit);
        limited = false;
    }
    w.waitForToneWrites();
    QCoreApplication::processEvents();
    QCOMPARE(int(catcher.boxes().size()), 1);
    QVERIFY(!timer1->isActive());
    const ModalWatcher::Seen box = catcher.boxes().front();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, QString(message).replace(u"{sound}"_s, sound).replace(u"{tone}"_s, tone));
    QVERIFY(!w.CheckBox1->isChecked());
    QVERIFY(!w.JvLED1->status());
    QVERIFY(!timer2->isActive());
    QVERIFY(!w.JvWavePlayer1->isPlaying());
    QVERIFY(needleEndsAt(w.Image2, 0));

    if (fault == u"directory in its place")
        QCOMPARE(entries(sound), QStringList{u"24.wav"_s});
    else if (fault == u"cache directory is a file")
        QCOMPARE(readAll(sound), QByteArray("not a directory"));
    else if (fault == u"a link in place of the cache directory")
        QCOMPARE(entries(f.programDir.filePath(u"elsewhere"_s)), QStringList());
    else if (fault == u"cache directory cannot be made")
        QVERIFY(!QFileInfo::exists(sound));
    else
        QCOMPARE(entries(sound), QStringList());
}

QTEST_MAIN(TestCacheFaults)
#include "tst_cachefaults.moc"
