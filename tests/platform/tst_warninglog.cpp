// The warnings kept in a file of the user's, as a window program on Windows keeps them: every
// warning and worse, with its category, and nothing below; bounded in size, the last lines
// always kept; from any thread; and still handed on to the handler there was before.

#include "platform/WarningLog.h"
#include "signal/ToneDirectory.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace mirelda::platform;

namespace {

Q_LOGGING_CATEGORY(lcProbe, "mirelda.probe", QtWarningMsg)

QStringList linesOf(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// The handler there was before: called from every thread that warns, so it keeps its own lock.
std::mutex handedOnLock;
QStringList handedOn;
void before(QtMsgType, const QMessageLogContext&, const QString& message) {
    const std::lock_guard lock(handedOnLock);
    handedOn << message;
}

// The log installed for one test, and the handler before it put back afterwards.
struct Installed {
    explicit Installed(const QString& file) {
        qInstallMessageHandler(before);
        handedOn.clear();
        installWarningLog(file);
    }
    ~Installed() { qInstallMessageHandler(nullptr); }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;
};

} // namespace

class TestWarningLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void besideTheUsersToneCache();
    void keepsWarningsAndWorse();
    void boundedKeepingTheLatest();
    void fromEveryThread();
};

void TestWarningLog::besideTheUsersToneCache() {
    QCOMPARE(QFileInfo(warningLogPath()).dir(),
             QFileInfo(mirelda::signal::userCacheDirPath().text()).dir());
    QCOMPARE(QFileInfo(warningLogPath()).fileName(), u"mirelda.log"_s);
#ifdef Q_OS_WIN
    QVERIFY(QDir::fromNativeSeparators(warningLogPath())
                .endsWith(u"/Mirelda/mirelda.log"_s, Qt::CaseInsensitive));
#endif
}

void TestWarningLog::keepsWarningsAndWorse() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"Mirelda/mirelda.log"_s); // its folder not there yet
    const Installed log(file);
    qCWarning(lcProbe) << "cannot write" << u"C:\\Mirelda\\Sound\\40.wav"_s;
    qCInfo(lcProbe) << "not kept: info";
    qDebug() << "not kept: debug";
    qCritical("a critical one");
    const QStringList lines = linesOf(file);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].endsWith(
                 u" warning mirelda.probe: cannot write \"C:\\\\Mirelda\\\\Sound\\\\40.wav\""_s),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].endsWith(u" critical default: a critical one"_s), qPrintable(lines[1]));
    // A time stamp first: when it happened, to the millisecond.
    QVERIFY(QDateTime::fromString(lines[0].section(u' ', 0, 0), Qt::ISODateWithMs).isValid());
    // Everything handed on as well, what is not kept too: where there is a console, it says it.
    QCOMPARE(handedOn, (QStringList{u"cannot write \"C:\\\\Mirelda\\\\Sound\\\\40.wav\""_s,
                                    u"not kept: debug"_s, u"a critical one"_s}));
}

void TestWarningLog::boundedKeepingTheLatest() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"mirelda.log"_s);
    const QString line = QString(200, u'x');
    constexpr int kLines = 1000; // 200 kB in all
    for (int i = 0; i < kLines; ++i)
        appendWarningLine(file, line + QString::number(i));
    QVERIFY(QFileInfo(file).size() <= kWarningLogLimit);
    QVERIFY(QFileInfo(file + u".1"_s).size() <= kWarningLogLimit);
    // The one before is whole, so at least the limit's worth of the latest lines is there.
    QVERIFY(QFileInfo(file + u".1"_s).size() > kWarningLogLimit - 300);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
             (QStringList{u"mirelda.log"_s, u"mirelda.log.1"_s}));
    QCOMPARE(linesOf(file).last(), line + QString::number(kLines - 1));
    QCOMPARE(linesOf(file + u".1"_s).last().toUtf8(),
             (line + QString::number(kLines - 1 - linesOf(file).size())).toUtf8());
    // A line longer than the whole is cut to it.
    appendWarningLine(file, QString(kWarningLogLimit * 2, u'y'));
    QCOMPARE(QFileInfo(file).size(), kWarningLogLimit);
}

void TestWarningLog::fromEveryThread() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"mirelda.log"_s);
    const Installed log(file);
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    threads.reserve(kThreads);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                qCWarning(lcProbe, "thread %d line %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    const QStringList lines = linesOf(file);
    QCOMPARE(lines.size(), kThreads * kEach);
    for (const QString& l : lines) // whole lines, none torn into another
        QVERIFY2(l.contains(QRegularExpression(u" warning mirelda.probe: thread \\d line \\d+$"_s)),
                 qPrintable(l));
}

QTEST_MAIN(TestWarningLog)
#include "tst_warninglog.moc"
