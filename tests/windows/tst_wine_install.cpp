// The Windows installer end to end, under Wine on a private X server: installs silently,
// starts the installed program, finds its window by title and size, switches the output on
// at a preset speed as a user would (mouse clicks), records the tone at the private
// server's null sink and measures it; then uninstalls silently and finds nothing left.
// Run by tools/windows-check under tools/with-pulse; MIRELDA_WINE_SETUP names the setup
// program, WINEPREFIX a booted Wine prefix that the test copies and leaves as it was.

#include "tests/audio/SinkRecorder.h"
#include "tests/audio/ToneAnalysis.h"
#include "tests/audio/ToneCheck.h"
#include "tests/support/SoundServer.h"
#include "tests/windows/AwakeSink.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rate = SinkRecorder::kRate;
const QString kTitle = QStringLiteral("Mirelda V" MIRELDA_VERSION);

// Runs a command to its end; its standard output, or a null string when it failed.
QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
            int timeoutMs = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()) + u""_s; // never null on success
}

} // namespace

class TstWineInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void installsPlaysAndUninstalls();

private:
    QTemporaryDir m_dir;
    QProcess m_xvfb;
    QProcessEnvironment m_env;
    QProcessEnvironment m_xenv; // for the X tools, in the locale this machine has
    QString m_programDir;       // Program Files\Mirelda, as a Unix path
    std::unique_ptr<AwakeSink> m_awake;
};

void TstWineInstall::initTestCase() {
    REQUIRE_SOUND_SERVER();
    QVERIFY(m_dir.isValid());
    const QString setup = qEnvironmentVariable("MIRELDA_WINE_SETUP");
    QVERIFY2(QFile::exists(setup), "MIRELDA_WINE_SETUP names no setup program");
    const QString prefix = qEnvironmentVariable("WINEPREFIX");
    QVERIFY2(QFile::exists(prefix + u"/system.reg"_s), "WINEPREFIX is no booted Wine prefix");

    // A copy of the prefix: the installation leaves the original untouched.
    const QString copy = m_dir.filePath(u"wine"_s);
    QVERIFY(
        !run(u"cp"_s, {u"-a"_s, prefix, copy}, QProcessEnvironment::systemEnvironment()).isNull());
    m_programDir = copy + u"/drive_c/Program Files/Mirelda"_s;

    m_xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s,
                             u"-nolisten"_s, u"tcp"_s});
    QVERIFY(m_xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 10000);
    const QString display = u":"_s + QString::fromLatin1(m_xvfb.readLine()).trimmed();

    // Wine's other settings as tools/windows-check exports them (tools/windows.env).
    m_env = wineAudioEnvironment();
    m_env.insert(u"WINEPREFIX"_s, copy);
    m_env.insert(u"DISPLAY"_s, display);
    m_env.insert(u"LANG"_s, u"de_DE.UTF-8"_s);
    m_env.remove(u"LC_ALL"_s);
    m_env.remove(u"WINEPATH"_s); // the installed program must find everything beside it
    m_env.remove(u"QT_QPA_PLATFORM"_s);

    m_xenv = m_env;
    m_xenv.insert(u"LANG"_s, u"C.UTF-8"_s);
    QVERIFY2(!run(u"wine"_s, {setup, u"/S"_s}, m_env).isNull(), "the silent install failed");
    m_awake = std::make_unique<AwakeSink>();
    QVERIFY(m_awake->started());
}

void TstWineInstall::cleanupTestCase() {
    if (m_env.contains(u"WINEPREFIX"_s))
        run(u"wineserver"_s, {u"--kill"_s}, m_env, 20000);
    m_xvfb.kill();
    m_xvfb.waitForFinished();
}

void TstWineInstall::installsPlaysAndUninstalls() {
    // What the installer put in place.
    QVERIFY(QFile::exists(m_programDir + u"/mirelda.exe"_s));
    QVERIFY(QFile::exists(m_programDir + u"/platforms/qwindows.dll"_s));
    QVERIFY(QFile::exists(m_programDir + u"/uninstall.exe"_s));
    const QString prefix = m_env.value(u"WINEPREFIX"_s);
    QVERIFY(QFile::exists(
        prefix + u"/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Mirelda.lnk"_s));
    const QString key = u"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mirelda"_s;
    const QString entry =
        run(u"wine"_s,
            {u"reg"_s, u"query"_s, key, u"/v"_s, u"QuietUninstallString"_s, u"/reg:64"_s}, m_env);
    QVERIFY2(entry.contains(u"uninstall.exe\" /S"_s), qPrintable(entry));

    SinkRecorder rec;
    QVERIFY2(rec.start(), qPrintable(rec.error()));
    QProcess app;
    app.setProcessEnvironment(m_env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(u"wine"_s, {u"C:\\Program Files\\Mirelda\\mirelda.exe"_s});
    QVERIFY(app.waitForStarted());

    // The window by its title; its client area is the layout's 809 × 490.
    QString window;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QString tree = run(u"xwininfo"_s, {u"-root"_s, u"-tree"_s}, m_env, 10000);
            const QRegularExpression line(u"(0x[0-9a-f]+) \""_s +
                                          QRegularExpression::escape(kTitle) +
                                          u"\".*\\s(\\d+)x(\\d+)\\+"_s);
            const QRegularExpressionMatch m = line.match(tree);
            if (m.hasMatch())
                window = m.captured(1) + u' ' + m.captured(2) + u'x' + m.captured(3);
            return m.hasMatch();
        }(),
        60000);
    const QString id = window.section(u' ', 0, 0);
    QCOMPARE(window.section(u' ', 1, 1), u"809x490"_s);

    // Preset 50 km/h, then "Ausgabe aktiv": 0.8 Hz per km/h on the original tyres.
    const auto click = [&](int x, int y) {
        return !run(u"xdotool"_s,
                    {u"mousemove"_s, u"--window"_s, id, QString::number(x), QString::number(y),
                     u"click"_s, u"1"_s},
                    m_xenv, 10000)
                    .isNull();
    };
    QVERIFY(click(464 + 272 + 25, 40 + 96 + 12));
    QTest::qWait(300);
    const qsizetype from = rec.size();
    QVERIFY(click(464 + 30 + 8, 40 + 14 + 8));
    const qsizetype onset = rec.waitForSound(from, 500, 15000);
    QVERIFY2(onset >= 0, "no tone arrived at the sink monitor");
    // Judged as the speedometer needs it: the frequency, no dropout. A loaded machine's own
    // dropouts show in one window, a fault of ours in every one.
    const tonecheck::Verdict verdict =
        tonecheck::awaitSteadyTone(rec, onset + Rate / 2, 40.0, 0.0, 2.0, 3);
    QVERIFY2(verdict.clean, qPrintable(verdict.detail));
    // The tone file went into the cache beside the program, or the user's own where the
    // program's folder is not writable.
    const QString user = qEnvironmentVariable("USER", u"root"_s);
    QVERIFY(QFile::exists(m_programDir + u"/Sound/40.wav"_s) ||
            QFile::exists(prefix + u"/drive_c/users/"_s + user +
                          u"/AppData/Local/Mirelda/Sound/40.wav"_s));

    app.kill();
    app.waitForFinished();
    run(u"wine"_s, {u"taskkill"_s, u"/f"_s, u"/im"_s, u"mirelda.exe"_s}, m_env, 20000);

    // The uninstaller copies itself away and returns at once; the folder goes soon after.
    QVERIFY(
        !run(u"wine"_s, {u"C:\\Program Files\\Mirelda\\uninstall.exe"_s, u"/S"_s}, m_env).isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(m_programDir), 60000);
    QVERIFY(!QFile::exists(
        prefix + u"/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Mirelda.lnk"_s));
    QVERIFY(run(u"wine"_s, {u"reg"_s, u"query"_s, key, u"/reg:64"_s}, m_env).isNull());
}

QTEST_GUILESS_MAIN(TstWineInstall)
#include "tst_wine_install.moc"
