// The Windows installer end to end, under Wine on a private X server: installs silently,
// starts the installed program, finds its window by title and size, switches the output on
// at a preset speed as a user would (mouse clicks), records the tone at the private
// server's null sink and measures it; then uninstalls silently and finds nothing left.
// Then the installer's own rows: for this user alone and for all users into a folder with
// blanks and umlauts, an upgrade in place over an earlier version's leftovers, and install
// and uninstall refused while the program runs.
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

// Wine quotes an argument with a blank in it, and NSIS reads /D= and _?= only unquoted, as
// the command line's last words: it would ignore a quoted one. So a path goes as its words,
// which Wine joins with single blanks again.
QStringList lastWords(const QString& option) {
    return option.split(u' ');
}

// The exit code of a command run to its end; -1 when it did not end normally.
int exitCode(const QString& program, const QStringList& args, const QProcessEnvironment& env,
             int timeoutMs = 120000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs) || p.exitStatus() != QProcess::NormalExit) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitCode();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data, bool append = false) {
    QFile file(path);
    return file.open(append ? QIODevice::Append : QIODevice::WriteOnly) &&
           file.write(data) == data.size();
}

// The working directory a shell link (.lnk) starts its program in, from the link's own
// format: the header, the optional item list and location, then counted strings.
QString linkWorkingDirectory(const QString& path) {
    const QByteArray d = contents(path);
    const auto u16 = [&](qsizetype at) {
        return at + 2 <= d.size() ? int(quint8(d[at])) | int(quint8(d[at + 1])) << 8 : -1;
    };
    const auto u32 = [&](qsizetype at) {
        return at + 4 <= d.size() ? qint64(u16(at)) | qint64(u16(at + 2)) << 16 : -1;
    };
    if (u32(0) != 0x4c)
        return {};
    const qint64 flags = u32(0x14);
    qsizetype at = 0x4c;
    if (flags & 0x1)
        at += 2 + u16(at);
    if (flags & 0x2)
        at += u32(at);
    const bool unicode = flags & 0x80;
    for (int field = 0; field < 3; ++field) { // name, relative path, working directory
        if (!(flags & (0x4 << field)))
            continue;
        const int count = u16(at);
        if (count < 0)
            return {};
        at += 2;
        const qsizetype bytes = unicode ? 2 * qsizetype(count) : count;
        if (at + bytes > d.size())
            return {};
        const QByteArray text = d.mid(at, bytes);
        at += bytes;
        if (field == 2) {
            QString dir =
                unicode
                    ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text.constData()), count)
                    : QString::fromLatin1(text);
            while (dir.endsWith(QChar(0)))
                dir.chop(1);
            return dir;
        }
    }
    return {};
}

} // namespace

class TstWineInstall : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void installsPlaysAndUninstalls();
    void declaresScreenScaleAwareness();
    void installsAndUpgradesInPlace_data();
    void installsAndUpgradesInPlace();
    void refusedWhileTheProgramRuns();
    void asksToCloseTheProgram();

private:
    // A fresh copy of the booted prefix, in place of whatever the last test left.
    bool copyPrefix() const;
    // Whether an X window is mapped and on screen: Wine makes a window with its title and
    // size before it maps it, and focus or input for an unmapped one fails.
    bool viewable(const QString& id) const;
    // The program's main window, "id WxH", once it is on screen; empty before.
    QString programWindow() const;
    // A path in the Wine prefix, from its Windows form (C:\...).
    QString unixPath(const QString& windowsPath) const;
    // The Uninstall entry under HKLM or HKCU as `reg export` writes it; null when it is absent.
    QString uninstallEntry(const QString& root, const QProcessEnvironment& env) const;
    // Starts the installed program and waits for its window.
    bool startProgram(QProcess& app, const QString& exe) const;
    void stopProgram(QProcess& app) const;
    QString setupProgram() const { return qEnvironmentVariable("MIRELDA_WINE_SETUP"); }
    QString stagedFile(const QString& name) const;
    // The top-level windows of the program whose class (its executable's name) is given:
    // id, title and size ("0x4000a1 Mirelda 1.3 Setup 307x80"), one a line; only those on
    // screen.
    QStringList windowsOf(const QString& exe) const;
    bool press(const QString& window, const QString& key) const;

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
    m_programDir = copy + u"/drive_c/Program Files/Mirelda"_s;

    m_xvfb.start(u"Xvfb"_s, {u"-displayfd"_s, u"1"_s, u"-screen"_s, u"0"_s, u"1280x1024x24"_s,
                             u"-nolisten"_s, u"tcp"_s});
    QVERIFY(m_xvfb.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(m_xvfb.canReadLine(), 10000);
    const QString display = u":"_s + QString::fromLatin1(m_xvfb.readLine()).trimmed();

    // Wine's other settings as tools/windows-check exports them (tools/windows.env).
    m_env = wineAudioEnvironment();
    m_env.insert(u"WINEPREFIX"_s, copy);
    QVERIFY(copyPrefix());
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

// A failed test may leave the program running and an installation half removed; the next
// starts from the booted prefix again instead of failing on those leftovers.
void TstWineInstall::cleanup() {
    if (!QTest::currentTestFailed())
        return;
    run(u"wineserver"_s, {u"--kill"_s}, m_env, 20000);
    QVERIFY(QDir(m_env.value(u"WINEPREFIX"_s)).removeRecursively());
    QVERIFY(copyPrefix());
}

bool TstWineInstall::copyPrefix() const {
    return !run(u"cp"_s,
                {u"-a"_s, qEnvironmentVariable("WINEPREFIX"), m_env.value(u"WINEPREFIX"_s)},
                QProcessEnvironment::systemEnvironment())
                .isNull();
}

bool TstWineInstall::viewable(const QString& id) const {
    return run(u"xwininfo"_s, {u"-id"_s, id}, m_xenv, 10000).contains(u"Map State: IsViewable"_s);
}

QString TstWineInstall::programWindow() const {
    for (const QString& window : windowsOf(u"mirelda.exe"_s)) {
        if (window.section(u' ', 1, -2) == kTitle)
            return window.section(u' ', 0, 0) + u' ' + window.section(u' ', -1);
    }
    return {};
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
    QTRY_VERIFY_WITH_TIMEOUT(!(window = programWindow()).isEmpty(), 60000);
    const QString id = window.section(u' ', 0, 0);
    QCOMPARE(window.section(u' ', 1, 1), u"809x490"_s);

    // Preset 50 km/h: the output switches itself on, 0.8 Hz per km/h on the original tyres.
    // (A click on "Ausgabe aktiv" after it would race the slider's restart half a second
    // later, which switches the output on again.)
    const auto click = [&](int x, int y) {
        return !run(u"xdotool"_s,
                    {u"mousemove"_s, u"--window"_s, id, QString::number(x), QString::number(y),
                     u"click"_s, u"1"_s},
                    m_xenv, 10000)
                    .isNull();
    };
    // Wine may take the first click on a window that has not had the focus for its focus
    // alone: the window gets it first.
    QVERIFY(!run(u"xdotool"_s, {u"windowfocus"_s, u"--sync"_s, id}, m_xenv, 10000).isNull());
    const qsizetype from = rec.size();
    QVERIFY(click(464 + 272 + 25, 40 + 96 + 12));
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

QString TstWineInstall::unixPath(const QString& windowsPath) const {
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    Q_ASSERT(path.startsWith(u"C:/"_s));
    return m_env.value(u"WINEPREFIX"_s) + u"/drive_c/"_s + path.mid(3);
}

QString TstWineInstall::uninstallEntry(const QString& root, const QProcessEnvironment& env) const {
    const QString file = m_dir.filePath(u"entry.reg"_s);
    QFile::remove(file);
    const QString key =
        root + u"\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mirelda"_s;
    if (run(u"wine"_s,
            {u"reg"_s, u"export"_s, key, u"Z:"_s + QDir::toNativeSeparators(file), u"/y"_s,
             u"/reg:64"_s},
            env)
            .isNull())
        return {};
    const QByteArray data = contents(file);
    if (data.size() < 2)
        return {};
    // UTF-16 with its byte-order mark; a value's backslashes doubled.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data.constData() + 2),
                                      (data.size() - 2) / 2);
    return text.replace(u"\\\\"_s, u"\\"_s) + u""_s;
}

bool TstWineInstall::startProgram(QProcess& app, const QString& exe) const {
    app.setProcessEnvironment(m_env);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(u"wine"_s, {exe});
    if (!app.waitForStarted())
        return false;
    // Up once its window is: the mark it holds comes before.
    return QTest::qWaitFor([&] { return !programWindow().isEmpty(); }, 60000);
}

void TstWineInstall::stopProgram(QProcess& app) const {
    app.kill();
    app.waitForFinished();
    run(u"wine"_s, {u"taskkill"_s, u"/f"_s, u"/im"_s, u"mirelda.exe"_s}, m_env, 20000);
}

QString TstWineInstall::stagedFile(const QString& name) const {
    return QFileInfo(setupProgram()).dir().filePath(u"Mirelda/"_s + name);
}

// The program asks Windows for each monitor's own scale; the installer is aware of the
// scale too, so neither is stretched into a blur on a high-density screen.
void TstWineInstall::declaresScreenScaleAwareness() {
    const QByteArray program = contents(stagedFile(u"mirelda.exe"_s));
    QVERIFY(program.contains("<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/"
                             "WindowsSettings\">PerMonitorV2</dpiAwareness>"));
    const QByteArray setup = contents(setupProgram());
    QVERIFY(setup.contains(
        "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true<"));
}

void TstWineInstall::installsAndUpgradesInPlace_data() {
    const QString user = qEnvironmentVariable("USER", u"root"_s);
    const QString perUser = u"C:\\users\\"_s + user + u"\\AppData\\Local\\Programs\\Mirelda"_s;
    const QString perMachine = u"C:\\Program Files\\Mirelda"_s;
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("root");      // of the Uninstall entry
    QTest::addColumn<QString>("unused");    // the other kind's folder, never made
    QTest::addColumn<QString>("startMenu"); // below drive_c
    QTest::newRow("this user") << QStringList{u"/CurrentUser"_s} << perUser << u"HKCU"_s
                               << perMachine
                               << u"users/"_s + user +
                                      u"/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"_s;
    const QString chosen = u"C:\\Meine Programme für Ölwechsel\\Mirelda"_s;
    QTest::newRow("all users, a folder with blanks and umlauts")
        << (QStringList{u"/AllUsers"_s} + lastWords(u"/D="_s + chosen)) << chosen << u"HKLM"_s
        << perMachine << u"ProgramData/Microsoft/Windows/Start Menu/Programs"_s;
}

// Installed as asked, then upgraded by a plain silent run: the same folder and kind, the
// earlier version's files that this one no longer ships gone, the user's own file kept, one
// Uninstall entry; then uninstalled, only the user's file left.
void TstWineInstall::installsAndUpgradesInPlace() {
    QFETCH(QStringList, options);
    QFETCH(QString, folder);
    QFETCH(QString, root);
    QFETCH(QString, unused);
    QFETCH(QString, startMenu);
    // Wine takes the command line's characters from LC_CTYPE; de_DE.UTF-8 is not generated
    // here, and without a UTF-8 one an umlaut would reach the installer as something else.
    QProcessEnvironment env = m_env;
    env.insert(u"LC_CTYPE"_s, u"C.UTF-8"_s);
    const QString other = root == u"HKCU"_s ? u"HKLM"_s : u"HKCU"_s;
    const QString dir = unixPath(folder);
    const QString link =
        m_env.value(u"WINEPREFIX"_s) + u"/drive_c/"_s + startMenu + u"/Mirelda.lnk"_s;

    QCOMPARE(exitCode(u"wine"_s, QStringList{setupProgram(), u"/S"_s} + options, env), 0);
    QVERIFY(QFile::exists(dir + u"/mirelda.exe"_s));
    QVERIFY(QFile::exists(dir + u"/uninstall.exe"_s));
    QVERIFY(!QFileInfo::exists(unixPath(unused)));
    QString entry = uninstallEntry(root, env);
    QVERIFY2(entry.contains(u"\"InstallLocation\"=\""_s + folder + u'"'), qPrintable(entry));
    QVERIFY2(entry.contains(u"\"QuietUninstallString\"=\"\\\""_s + folder +
                            u"\\uninstall.exe\\\" /S\""_s),
             qPrintable(entry));
    QVERIFY(uninstallEntry(other, env).isNull());
    // Started in the program folder, not in the last one the installer wrote to.
    QCOMPARE(linkWorkingDirectory(link), folder);

    // What an earlier version left: a DLL and a plug-in folder this one does not ship, listed
    // in its manifest, and its own program; and a file of the user's, in no manifest.
    QVERIFY(QDir(dir).mkpath(u"styles"_s));
    QVERIFY(writeFile(dir + u"/styles/qwindowsvistastyle.dll"_s, "old"));
    QVERIFY(writeFile(dir + u"/Qt6Old.dll"_s, "old"));
    QVERIFY(writeFile(dir + u"/mirelda.exe"_s, "old"));
    QVERIFY(writeFile(dir + u"/notes.txt"_s, "mine"));
    QVERIFY(writeFile(dir + u"/install-files.txt"_s,
                      "Qt6Old.dll\r\nstyles\\qwindowsvistastyle.dll\r\nstyles\\\r\n", true));

    QCOMPARE(exitCode(u"wine"_s, {setupProgram(), u"/S"_s}, env), 0);
    QVERIFY(!QFileInfo::exists(unixPath(unused)));
    QCOMPARE(contents(dir + u"/mirelda.exe"_s), contents(stagedFile(u"mirelda.exe"_s)));
    QVERIFY(!QFile::exists(dir + u"/Qt6Old.dll"_s));
    QVERIFY(!QFileInfo::exists(dir + u"/styles"_s));
    QVERIFY(QFile::exists(dir + u"/notes.txt"_s));
    QCOMPARE(contents(dir + u"/install-files.txt"_s),
             contents(QFileInfo(setupProgram()).dir().filePath(u"install-files.txt"_s)));
    entry = uninstallEntry(root, env);
    QVERIFY2(entry.contains(u"\"InstallLocation\"=\""_s + folder + u'"'), qPrintable(entry));
    QVERIFY(uninstallEntry(other, env).isNull());

    // The uninstaller copies itself away and returns at once; its copy removes the folder's
    // files soon after. The user's file stays, and with it the folder.
    QCOMPARE(exitCode(u"wine"_s, {folder + u"\\uninstall.exe"_s, u"/S"_s}, env), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dir + u"/uninstall.exe"_s), 60000);
    QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"notes.txt"_s});
    QVERIFY(uninstallEntry(root, env).isNull());
    QVERIFY(!QFile::exists(link));
    QVERIFY(QFile::remove(dir + u"/notes.txt"_s));
}

// While the program runs, a silent install and a silent uninstall change nothing and say so
// by their exit codes; once it is closed, both go through.
void TstWineInstall::refusedWhileTheProgramRuns() {
    const QString folder = u"C:\\Program Files\\Mirelda"_s;
    const QString dir = unixPath(folder);
    QCOMPARE(exitCode(u"wine"_s, {setupProgram(), u"/S"_s}, m_env), 0);
    // An upgrade would remove this one.
    QVERIFY(writeFile(dir + u"/Qt6Old.dll"_s, "old"));
    QVERIFY(writeFile(dir + u"/install-files.txt"_s, "Qt6Old.dll\r\n", true));
    const QByteArray manifest = contents(dir + u"/install-files.txt"_s);

    QProcess app;
    QVERIFY(startProgram(app, folder + u"\\mirelda.exe"_s));
    const int install = exitCode(u"wine"_s, {setupProgram(), u"/S"_s}, m_env);
    // Run from its own folder (_?=), the uninstaller reports its own outcome.
    const int uninstall = exitCode(
        u"wine"_s,
        QStringList{folder + u"\\uninstall.exe"_s, u"/S"_s} + lastWords(u"_?="_s + folder), m_env);
    const bool stillRunning = app.state() == QProcess::Running;
    stopProgram(app);
    QVERIFY(stillRunning);
    QCOMPARE(install, 3);
    QCOMPARE(uninstall, 3);
    QVERIFY(QFile::exists(dir + u"/Qt6Old.dll"_s));
    QCOMPARE(contents(dir + u"/install-files.txt"_s), manifest);
    QVERIFY(QFile::exists(dir + u"/mirelda.exe"_s));
    QVERIFY(QFile::exists(dir + u"/Qt6Core.dll"_s));
    QVERIFY(QFile::exists(dir + u"/uninstall.exe"_s));
    QVERIFY(!uninstallEntry(u"HKLM"_s, m_env).isNull());

    // Closed: the upgrade and the uninstall go through.
    QCOMPARE(exitCode(u"wine"_s, {setupProgram(), u"/S"_s}, m_env), 0);
    QVERIFY(!QFile::exists(dir + u"/Qt6Old.dll"_s));
    QCOMPARE(exitCode(u"wine"_s, {folder + u"\\uninstall.exe"_s, u"/S"_s}, m_env), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(dir), 60000);
    QVERIFY(uninstallEntry(u"HKLM"_s, m_env).isNull());
}

QStringList TstWineInstall::windowsOf(const QString& exe) const {
    const QString tree = run(u"xwininfo"_s, {u"-root"_s, u"-tree"_s}, m_xenv, 10000);
    const QRegularExpression line(u"(0x[0-9a-f]+) \"([^\"]*)\": \\(\""_s +
                                  QRegularExpression::escape(exe) + u"\".*\\s(\\d+x\\d+)\\+"_s);
    QStringList found;
    for (auto it = line.globalMatch(tree); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(2) != u"Default IME"_s && viewable(m.captured(1)))
            found << m.captured(1) + u' ' + m.captured(2) + u' ' + m.captured(3);
    }
    return found;
}

bool TstWineInstall::press(const QString& window, const QString& key) const {
    return !run(u"xdotool"_s, {u"key"_s, u"--window"_s, window.section(u' ', 0, 0), key}, m_xenv,
                10000)
                .isNull();
}

// Not silent, installer and uninstaller ask while the program runs: Cancel leaves everything
// as it was (the installer's exit code says so), Retry once the program is closed goes on.
void TstWineInstall::asksToCloseTheProgram() {
    const QString folder = u"C:\\Program Files\\Mirelda"_s;
    const QString dir = unixPath(folder);
    const QString setupClass = QFileInfo(setupProgram()).fileName();
    QCOMPARE(exitCode(u"wine"_s, {setupProgram(), u"/S"_s}, m_env), 0);
    QVERIFY(writeFile(dir + u"/Qt6Old.dll"_s, "old"));
    QVERIFY(writeFile(dir + u"/install-files.txt"_s, "Qt6Old.dll\r\n", true));
    QProcess app;
    QVERIFY(startProgram(app, folder + u"\\mirelda.exe"_s));

    // Cancelled.
    QProcess setup;
    setup.setProcessEnvironment(m_env);
    setup.setProcessChannelMode(QProcess::ForwardedChannels);
    setup.start(u"wine"_s, {setupProgram()});
    QStringList shown;
    QTRY_VERIFY_WITH_TIMEOUT((shown = windowsOf(setupClass)).size() == 1, 60000);
    const QString box = shown.first();
    QVERIFY2(box.contains(u"Mirelda"_s), qPrintable(box));
    QVERIFY(press(box, u"Escape"_s));
    QVERIFY(setup.waitForFinished(60000));
    QCOMPARE(setup.exitCode(), 3);
    QVERIFY(QFile::exists(dir + u"/Qt6Old.dll"_s));

    // The uninstaller's copy (un.exe, in the temporary folder) asks the same; cancelled, it
    // leaves the installation whole.
    QProcess uninstall;
    uninstall.setProcessEnvironment(m_env);
    uninstall.setProcessChannelMode(QProcess::ForwardedChannels);
    uninstall.start(u"wine"_s, {folder + u"\\uninstall.exe"_s});
    QTRY_VERIFY_WITH_TIMEOUT((shown = windowsOf(u"un.exe"_s)).size() == 1, 60000);
    QVERIFY(press(shown.first(), u"Escape"_s));
    QTRY_VERIFY_WITH_TIMEOUT(windowsOf(u"un.exe"_s).isEmpty(), 60000);
    uninstall.waitForFinished(60000);
    QVERIFY(QFile::exists(dir + u"/uninstall.exe"_s));
    QVERIFY(QFile::exists(dir + u"/mirelda.exe"_s));
    QVERIFY(!uninstallEntry(u"HKLM"_s, m_env).isNull());

    // Closed, then Retry: the box goes and the installer's first page comes.
    setup.start(u"wine"_s, {setupProgram()});
    QTRY_VERIFY_WITH_TIMEOUT((shown = windowsOf(setupClass)).size() == 1, 60000);
    const QString again = shown.first();
    stopProgram(app);
    QVERIFY(press(again, u"Return"_s));
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QStringList now = windowsOf(setupClass);
            return now.size() == 1 && now.first().section(u' ', 0, 0) != again.section(u' ', 0, 0);
        }(),
        60000);
    run(u"wine"_s, {u"taskkill"_s, u"/f"_s, u"/im"_s, setupClass}, m_env, 20000);
    setup.waitForFinished(60000);

    QCOMPARE(exitCode(u"wine"_s, {folder + u"\\uninstall.exe"_s, u"/S"_s}, m_env), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(dir), 60000);
}

QTEST_GUILESS_MAIN(TstWineInstall)
#include "tst_wine_install.moc"
