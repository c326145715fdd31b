// The tone cache's Windows file layer on its own, under Wine and on Windows: what counts as a
// link, how Windows' errors are worded and logged, the sweep, a junction or another account's
// folder where a folder of ours belongs, the write probe, the rename under the lock while a scanner
// watches, and a file another program holds for a moment (the tone plays, nothing is said) or for
// long (one message saying so).

#include "signal/CachePlace.h"
#include "signal/Messages.h"
#include "signal/ToneDirectory.h"
#include "signal/ToneSynth.h"
#include "signal/ToneWriter.h"
#include "signal/WindowsFiles.h"
#include "tests/support/Files.h"
#include "tests/support/HeldFile.h"
#include "tests/support/ToneFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <windows.h>
#include <winioctl.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace mirelda::signal;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Status = ToneOutcome::Status;

constexpr std::chrono::seconds kSweepAge{10};

QByteArray toneOf(int frequency, int amplitude = 60) {
    return makeToneImage(frequency, 1000, std::uint8_t(amplitude));
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

bool age(const QString& file, int seconds) {
    QFile f(file);
    return f.open(QIODevice::ReadWrite) &&
           f.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                         QFileDevice::FileModificationTime);
}

// A scanner at work in the cache directory: every temporary it can open, the moment it can,
// it holds for a while without delete sharing. It never gets one that is still on its way.
class Scanner {
public:
    explicit Scanner(const QString& dir)
        : m_pattern(native(dir + u"/.*.tmp"_s))
        , m_dir(native(dir)) {
        m_thread = std::thread([this] { run(); });
    }
    ~Scanner() {
        m_stop = true;
        m_thread.join();
    }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;
    int opened() const { return m_opened; }
    int looks() const { return m_looks; }

private:
    void run() {
        while (!m_stop) {
            WIN32_FIND_DATAW found{};
            const HANDLE find = FindFirstFileExW(m_pattern.c_str(), FindExInfoBasic, &found,
                                                 FindExSearchNameMatch, nullptr, 0);
            if (find == INVALID_HANDLE_VALUE)
                continue;
            do {
                ++m_looks;
                const std::wstring path = m_dir + L'\\' + found.cFileName;
                const HANDLE h =
                    CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
                if (h != INVALID_HANDLE_VALUE) {
                    ++m_opened;
                    std::this_thread::sleep_for(100ms);
                    CloseHandle(h);
                }
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
    }

    std::wstring m_pattern;
    std::wstring m_dir;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_opened{0};
    std::atomic<int> m_looks{0};
    std::thread m_thread;
};

// Makes `link` a junction to the folder `target`, as any user may on NTFS.
bool makeJunction(const QString& link, const QString& target) {
    if (!QDir().mkpath(link))
        return false;
    const HANDLE h =
        CreateFileW(native(link).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const std::wstring substitute = L"\\??\\" + native(QFileInfo(target).absoluteFilePath());
    const std::wstring print = native(QFileInfo(target).absoluteFilePath());
    // REPARSE_DATA_BUFFER's mount point form: tag, length, reserved, then four offsets and
    // lengths, then both names, each ending in a zero.
    const auto substituteBytes = WORD(substitute.size() * sizeof(wchar_t));
    const auto printBytes = WORD(print.size() * sizeof(wchar_t));
    const WORD pathBytes = WORD(substituteBytes + printBytes + 2 * sizeof(wchar_t));
    std::vector<unsigned char> data(8 + 8 + pathBytes);
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD length = WORD(8 + pathBytes);
    const WORD fields[4] = {0, substituteBytes, WORD(substituteBytes + sizeof(wchar_t)),
                            printBytes};
    std::memcpy(data.data(), &tag, 4);
    std::memcpy(data.data() + 4, &length, 2);
    std::memcpy(data.data() + 8, fields, 8);
    std::memcpy(data.data() + 16, substitute.c_str(), substituteBytes + sizeof(wchar_t));
    std::memcpy(data.data() + 16 + substituteBytes + sizeof(wchar_t), print.c_str(),
                printBytes + sizeof(wchar_t));
    DWORD returned = 0;
    const bool made = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(), DWORD(data.size()),
                                      nullptr, 0, &returned, nullptr) != 0;
    CloseHandle(h);
    if (!made)
        QDir().rmdir(link);
    return made;
}

// The fixture of the rows about levels of ours: "<root>/program/Sound" and "<root>/cache/Mirelda"
// lead to "<root>/victim", which holds a file of the user's own; "<root>/strangers/Sound" and
// "<root>/others/Mirelda" are folders of another account. The junctions are made here; where
// the system cannot make them (Wine), the run's wrapper made them as links of the Unix side,
// which Wine lists as reparse points, and the other account's folders as folders of the Unix
// side's "nobody", and names the root in MIRELDA_LINK_FIXTURE.
struct Levels {
    QTemporaryDir made;
    QString root;
    bool others = false; // whether there are another account's folders

    Levels() {
        root = QDir::fromNativeSeparators(qEnvironmentVariable("MIRELDA_LINK_FIXTURE"));
        others = qEnvironmentVariableIntValue("MIRELDA_OTHER_ACCOUNT_FIXTURE") == 1;
        if (!root.isEmpty())
            return;
        if (makeJunction(made.filePath(u"program/Sound"_s), made.filePath(u"victim"_s)) &&
            makeJunction(made.filePath(u"cache/Mirelda"_s), made.filePath(u"victim"_s)) &&
            writeFile(made.filePath(u"victim/24.wav"_s), "the user's own"))
            root = made.path();
    }
};

// What the writer tells through `failed`, once the tasks given so far are done.
struct Listener {
    explicit Listener(ToneWriter& writer)
        : writer(writer) {
        QObject::connect(&writer, &ToneWriter::failed,
                         [this](const QString& path, Status status, std::error_code error) {
                             told.push_back({path, status, error});
                         });
    }
    struct Told {
        QString path;
        Status status;
        std::error_code error;
    };
    const std::vector<Told>& afterAll() {
        writer.waitForDone();
        QCoreApplication::processEvents();
        return told;
    }
    ToneWriter& writer;
    std::vector<Told> told;
};

QStringList temporaries(const QString& dir) {
    return entries(dir).filter(u".tmp"_s);
}

} // namespace

class TestWindowsFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void links_data();
    void links();
    void reasons_data();
    void reasons();
    void keptOrReplaced_data();
    void keptOrReplaced();
    void unfinishedWriteLeavesNothing();
    void sweep_data();
    void sweep();
    void levelsRefused_data();
    void levelsRefused();
    void writeProbeLeavesNothing();
    void writeProbeRefusesAFolderNotToBeWritten();
    void renamedUnderTheLockWhileAScannerWatches();
    void heldByAnotherProgram_data();
    void heldByAnotherProgram();
};

void TestWindowsFiles::links_data() {
    QTest::addColumn<quint32>("attributes");
    QTest::addColumn<quint32>("tag");
    QTest::addColumn<bool>("link");
    QTest::newRow("plain file") << quint32(FILE_ATTRIBUTE_ARCHIVE) << quint32(0) << false;
    QTest::newRow("folder") << quint32(FILE_ATTRIBUTE_DIRECTORY) << quint32(0) << false;
    QTest::newRow("symbolic link")
        << quint32(FILE_ATTRIBUTE_REPARSE_POINT) << quint32(IO_REPARSE_TAG_SYMLINK) << true;
    QTest::newRow("junction") << quint32(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)
                              << quint32(IO_REPARSE_TAG_MOUNT_POINT) << true;
    // Wine lists a link of the Unix side so: a reparse point whose tag it does not say.
    QTest::newRow("tag not known")
        << quint32(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) << quint32(0) << true;
    QTest::newRow("OneDrive file, online only")
        << quint32(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_OFFLINE) << quint32(0x9000001A)
        << false;
    QTest::newRow("OneDrive file, on the disk")
        << quint32(FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_ARCHIVE) << quint32(0x9000601A)
        << false;
    QTest::newRow("OneDrive folder")
        << quint32(FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT) << quint32(0x9000F01A)
        << false;
    // Not a cloud tag, one bit off.
    QTest::newRow("another tag") << quint32(FILE_ATTRIBUTE_REPARSE_POINT) << quint32(0x9000001B)
                                 << true;
}

void TestWindowsFiles::links() {
    QFETCH(quint32, attributes);
    QFETCH(quint32, tag);
    QFETCH(bool, link);
    QCOMPARE(isLinkEntry(attributes, tag), link);
}

void TestWindowsFiles::reasons_data() {
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("access denied") << quint32(ERROR_ACCESS_DENIED) << u"Keine Berechtigung"_s;
    QTest::newRow("sharing violation")
        << quint32(ERROR_SHARING_VIOLATION) << u"Das Gerät oder die Ressource ist belegt"_s;
    QTest::newRow("disk full") << quint32(ERROR_DISK_FULL)
                               << u"Auf dem Gerät ist kein Speicherplatz mehr verfügbar"_s;
    QTest::newRow("write protected")
        << quint32(ERROR_WRITE_PROTECT) << u"Das Dateisystem ist nur lesbar"_s;
    QTest::newRow("path not found")
        << quint32(ERROR_PATH_NOT_FOUND) << u"Datei oder Verzeichnis nicht gefunden"_s;
    QTest::newRow("network name gone")
        << quint32(ERROR_BAD_NET_NAME) << u"Datei oder Verzeichnis nicht gefunden"_s;
    // No "input/output error" for what Windows said otherwise: its code, for help to go by.
    QTest::newRow("no words of ours")
        << quint32(ERROR_CANT_ACCESS_FILE) << u"Fehler des Betriebssystems (Code 1920)"_s;
}

void TestWindowsFiles::reasons() {
    QFETCH(quint32, code);
    QFETCH(QString, reason);
    const std::error_code error = windowsError(code);
    QCOMPARE(reasonText(error), reason);
    QCOMPARE(toneFileFailure(u"C:/Mirelda/Sound/24.wav"_s, error),
             u"Die Tondatei C:\\Mirelda\\Sound\\24.wav kann nicht geschrieben werden: "_s + reason);
    // The log keeps Windows' code.
    const QString logged = QString::fromStdString(error.message());
    QVERIFY2(logged.startsWith(u"Windows error %1"_s.arg(code)), qPrintable(logged));
}

void TestWindowsFiles::keptOrReplaced_data() {
    QTest::addColumn<QByteArray>("planted");
    QTest::addColumn<bool>("kept");
    const QByteArray tone = toneOf(24);
    QTest::newRow("complete tone") << tone << true;
    // Same size, same header, other samples: only the whole content tells them apart.
    QTest::newRow("other level") << toneOf(24, 30) << false;
    QTest::newRow("other frequency") << toneOf(48) << false;
    QTest::newRow("silence") << tone.left(46) + QByteArray(tone.size() - 46, char(127)) << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("cut short") << tone.left(tone.size() / 2) << false;
    QTest::newRow("one byte too many") << tone + '\x7f' << false;
}

// Only the exact tone is kept; anything else at the name is replaced by a file of our own,
// renamed over it, and no temporary stays.
void TestWindowsFiles::keptOrReplaced() {
    QFETCH(QByteArray, planted);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    const QString path = dir.filePath(u"24.wav"_s);
    QVERIFY(writeFile(path, planted));
    const QByteArray image = toneOf(24);
    const std::optional<FileIdentity> found = cache->matching(u"24.wav"_s, image);
    QCOMPARE(found.has_value(), kept);
    if (kept) {
        QCOMPARE(found, cache->identity(u"24.wav"_s));
    } else {
        QCOMPARE(writeTone(*cache, u"24.wav"_s, image), std::error_code());
        QVERIFY(cache->matching(u"24.wav"_s, image));
    }
    QCOMPARE(readAll(path), image);
    QCOMPARE(entries(dir.path()), QStringList{u"24.wav"_s});
}

// A write begun and never finished (the program ended first) leaves no temporary: it goes
// through the handle that held it.
void TestWindowsFiles::unfinishedWriteLeavesNothing() {
    QTemporaryDir dir;
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    std::error_code error;
    auto write = cache->beginWrite(u"24.wav"_s, toneOf(24), error);
    QCOMPARE(error, std::error_code());
    QVERIFY(write);
    QCOMPARE(temporaries(dir.path()).size(), 1);
    write.reset();
    QCOMPARE(entries(dir.path()), QStringList());
}

void TestWindowsFiles::sweep_data() {
    // "none": nobody has it open; "holding": another program's writer has it open, shared with
    // nobody, as a writer holds its temporary; "this process": a write of ours under way.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("swept");
    QTest::newRow("killed writer") << u"none"_s << 60 << u".24.wav.4000-0.tmp"_s << true;
    QTest::newRow("killed writer, other tone")
        << u"none"_s << 60 << u".80.wav.4000-3.tmp"_s << true;
    QTest::newRow("made a moment ago") << u"none"_s << 0 << u".24.wav.4000-0.tmp"_s << false;
    QTest::newRow("live writer of another copy")
        << u"holding"_s << 120 << u".24.wav.4000-0.tmp"_s << false;
    // Fresh, as a write's temporary always is to this process (its age cannot be changed while
    // it is held: that is the lock "holding" shows).
    QTest::newRow("this process, under way") << u"this process"_s << 0 << QString() << false;
    QTest::newRow("not a temporary of ours") << u"none"_s << 120 << u"24.wav.4000.bak"_s << false;
    QTest::newRow("folder named like a temporary")
        << u"folder"_s << 120 << u".24.wav.4000-0.tmp"_s << false;
}

void TestWindowsFiles::sweep() {
    QFETCH(QString, writer);
    QFETCH(int, ageSeconds);
    QFETCH(QString, name);
    QFETCH(bool, swept);
    QTemporaryDir dir;
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    const QByteArray part = toneOf(24).left(8192);
    QVERIFY(writeFile(dir.filePath(u"24.wav"_s), "kept"));

    std::unique_ptr<ToneWrite> ours;
    QString file;
    if (writer == u"this process") {
        std::error_code error;
        ours = cache->beginWrite(u"24.wav"_s, part, error);
        QVERIFY(ours);
        QCOMPARE(temporaries(dir.path()).size(), 1);
        file = dir.filePath(temporaries(dir.path()).front());
    } else {
        file = dir.filePath(name);
        QVERIFY(writer == u"folder" ? QDir().mkdir(file) : writeFile(file, part));
    }
    if (ageSeconds > 0 && writer != u"folder")
        QVERIFY(age(file, ageSeconds));
    HANDLE holding = INVALID_HANDLE_VALUE;
    if (writer == u"holding") {
        holding = CreateFileW(native(file).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(holding != INVALID_HANDLE_VALUE);
    }
    const auto release = qScopeGuard([&] {
        if (holding != INVALID_HANDLE_VALUE)
            CloseHandle(holding);
    });

    QCOMPARE(cache->sweep(kSweepAge), swept ? 1 : 0);
    QCOMPARE(QFileInfo::exists(file), !swept);
    QCOMPARE(readAll(dir.filePath(u"24.wav"_s)), QByteArray("kept"));
    if (ours) { // the write the sweep left alone goes on
        QCOMPARE(ours->finish(), std::error_code());
        QCOMPARE(readAll(dir.filePath(u"24.wav"_s)), part);
    }
    if (writer == u"holding") { // once its writer is gone, it goes
        CloseHandle(std::exchange(holding, INVALID_HANDLE_VALUE));
        QCOMPARE(cache->sweep(kSweepAge), 1);
        QVERIFY(!QFileInfo::exists(file));
    }
}

void TestWindowsFiles::levelsRefused_data() {
    QTest::addColumn<QString>("programDir"); // below the fixture's root; empty: none
    QTest::addColumn<QString>("userCache");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("refused"); // the level named, empty when a place is taken
    QTest::addColumn<QString>("reason");
    // The folder beside the program a junction: never followed, the user's cache instead.
    QTest::newRow("junction: Sound beside the program")
        << u"program"_s << u"home/Mirelda/Sound"_s << u"home/Mirelda/Sound"_s << QString()
        << QString();
    QTest::newRow("junction: Mirelda in the user's cache")
        << QString() << u"cache/Mirelda/Sound"_s << u"cache/Mirelda/Sound"_s << u"cache/Mirelda"_s
        << u"Ist ein Verweis"_s;
    QTest::newRow("junction: both")
        << u"program"_s << u"cache/Mirelda/Sound"_s << u"cache/Mirelda/Sound"_s
        << u"cache/Mirelda"_s << u"Ist ein Verweis"_s;
    QTest::newRow("another account's: Sound beside the program")
        << u"strangers"_s << u"home/Mirelda/Sound"_s << u"home/Mirelda/Sound"_s << QString()
        << QString();
    QTest::newRow("another account's: Mirelda in the user's cache")
        << QString() << u"others/Mirelda/Sound"_s << u"others/Mirelda/Sound"_s
        << u"others/Mirelda"_s << u"Gehört einem anderen Benutzer"_s;
}

void TestWindowsFiles::levelsRefused() {
    QFETCH(QString, programDir);
    QFETCH(QString, userCache);
    QFETCH(QString, chosen);
    QFETCH(QString, refused);
    QFETCH(QString, reason);
    const Levels levels;
    if (levels.root.isEmpty())
        QFAIL("this system makes no junction, and no MIRELDA_LINK_FIXTURE names links made for "
              "the run");
    const bool others = programDir == u"strangers" || userCache.startsWith(u"others/"_s);
    if (others && !levels.others)
        QSKIP("needs a folder of another account (MIRELDA_OTHER_ACCOUNT_FIXTURE, under Wine as "
              "root)");
    const QDir root(levels.root);
    QTemporaryDir home; // where "home/..." is made, away from the fixture
    const auto at = [&](const QString& path) {
        return path.startsWith(u"home/"_s) ? home.filePath(path) : root.filePath(path);
    };
    CachePlace place =
        chooseCacheDir(programDir.isEmpty() ? QString() : at(programDir), at(userCache));
    QCOMPARE(place.dir(), at(chosen));
    if (refused.isEmpty()) {
        QVERIFY(place.directory());
        QCOMPARE(writeTone(*place.directory(), u"24.wav"_s, toneOf(24)), std::error_code());
    } else {
        QVERIFY(!place.directory());
        QCOMPARE(place.fault(), at(refused));
        QCOMPARE(cacheDirFailure(place.fault(), place.error()),
                 u"Das Verzeichnis %1 kann nicht benutzt werden: %2"_s.arg(
                     QDir::toNativeSeparators(at(refused)), reason));
    }
    // Nothing written where the links lead, nor into the other account's folders.
    QCOMPARE(entries(root.filePath(u"victim"_s)), QStringList{u"24.wav"_s});
    QCOMPARE(readAll(root.filePath(u"victim/24.wav"_s)), QByteArray("the user's own"));
    if (levels.others) {
        QCOMPARE(entries(root.filePath(u"strangers/Sound"_s)), QStringList());
        QCOMPARE(entries(root.filePath(u"others/Mirelda"_s)), QStringList());
    }
}

// Whether the folder may be written is tried with a file that goes when it is closed: nothing
// of it stays, not in the folder beside the program nor in the user's cache.
void TestWindowsFiles::writeProbeLeavesNothing() {
    QTemporaryDir dir;
    CachePlace place = chooseCacheDir(dir.path(), dir.filePath(u"home/Mirelda/Sound"_s));
    QVERIFY(place.directory());
    QCOMPARE(place.dir(), dir.filePath(u"Sound"_s));
    QCOMPARE(entries(dir.filePath(u"Sound"_s)), QStringList());
    QCOMPARE(entries(dir.path()), QStringList{u"Sound"_s});
}

// The folder of a program installed under Program Files may not be written by its user: the
// probe says so at once (no waiting as for a held file), and the tones go to the user's cache.
void TestWindowsFiles::writeProbeRefusesAFolderNotToBeWritten() {
    // Under Wine, which runs as root here, a folder of the kernel's, which not even root may
    // write to; on Windows, the system's own folder.
    QString folder = QDir::fromNativeSeparators(qEnvironmentVariable("MIRELDA_UNWRITABLE_DIR"));
    if (folder.isEmpty())
        folder = QDir::fromNativeSeparators(qEnvironmentVariable("SystemRoot")) + u"/System32"_s;
    {
        QFile probe(folder + u"/mirelda-probe.tmp"_s);
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("this account may write to every folder here (an administrator's, elevated)");
        }
    }
    const auto started = std::chrono::steady_clock::now();
    const OpenedDirectory opened = openPrivateDirectory(folder, 0);
    QVERIFY(!opened.directory);
    QCOMPARE(opened.fault, folder);
    QCOMPARE(reasonText(opened.error), u"Keine Berechtigung"_s);
    QVERIFY2(std::chrono::steady_clock::now() - started < 1s,
             "the probe waited as for a held file");
    QCOMPARE(opened.error, std::errc::permission_denied);

    QTemporaryDir home;
    CachePlace place = chooseCacheDir(QFileInfo(folder).path(), home.filePath(u"Mirelda/Sound"_s));
    QCOMPARE(place.dir(), home.filePath(u"Mirelda/Sound"_s));
    QVERIFY(place.directory());
}

// A scanner opens every file it can the moment it appears. The temporary is written, synced and
// given its name while still open and shared with nobody, so the scanner never has it, and no
// write is refused; it may look at the finished tone only.
void TestWindowsFiles::renamedUnderTheLockWhileAScannerWatches() {
    QTemporaryDir dir;
    const auto cache = openToneDirectory(dir.path());
    QVERIFY(cache);
    constexpr int kWrites = 40;
    {
        const Scanner scanner(dir.path());
        for (int i = 0; i < kWrites; ++i) {
            std::error_code error;
            const int looked = scanner.looks();
            auto write = cache->beginWrite(u"24.wav"_s, toneOf(24, 20 + i), error);
            QVERIFY(write);
            // The scanner had its chance at the temporary while it was there.
            QTRY_VERIFY(scanner.looks() > looked);
            QCOMPARE(write->finish(), std::error_code());
        }
        QCOMPARE(scanner.opened(), 0);
    }
    QCOMPARE(readAll(dir.filePath(u"24.wav"_s)), toneOf(24, 20 + kWrites - 1));
    QCOMPARE(entries(dir.path()), QStringList{u"24.wav"_s});
}

void TestWindowsFiles::heldByAnotherProgram_data() {
    QTest::addColumn<int>("holdMs");
    QTest::addColumn<bool>("told");
    // Past in less than the 2 s the writer waits: the tone plays, and nothing is said.
    QTest::newRow("for 1.5 s") << 1500 << false;
    QTest::newRow("for 5 s") << 5000 << true;
}

// The tone file stands but is not this tone (another level), so it is written anew; another
// program has it open meanwhile, without letting it be replaced.
void TestWindowsFiles::heldByAnotherProgram() {
    QFETCH(int, holdMs);
    QFETCH(bool, told);
    QTemporaryDir dir;
    const QString sound = dir.filePath(u"Sound"_s);
    const QString tone = sound + u"/40.wav"_s;
    QVERIFY(QDir().mkdir(sound));
    QVERIFY(writeFile(tone, toneOf(40, 30)));
    ToneWriter writer;
    writer.use(placeAt(sound));
    Listener listener(writer);

    const HeldFile holder(tone, std::chrono::milliseconds(holdMs));
    QVERIFY(holder.holds());
    const ToneOutcome outcome = writer.keep(u"40.wav"_s, toneOf(40), 2ms);
    QVERIFY(outcome.playable()); // the tone plays from memory at once
    QCOMPARE(outcome.image, toneOf(40));
    const auto& failures = listener.afterAll();
    if (!told) {
        QCOMPARE(int(failures.size()), 0);
        QCOMPARE(readAll(tone), toneOf(40));
    } else {
        QCOMPARE(int(failures.size()), 1);
        QCOMPARE(failures[0].status, Status::Failed);
        QCOMPARE(failures[0].error, make_error_code(FileFault::HeldByOther));
        QCOMPARE(toneFileFailure(failures[0].path, failures[0].error),
                 u"Die Tondatei %1 kann nicht geschrieben werden: Ein anderes Programm hält die "
                 u"Datei geöffnet"_s.arg(QDir::toNativeSeparators(tone)));
    }
    QCOMPARE(temporaries(sound), QStringList());
}

QTEST_GUILESS_MAIN(TestWindowsFiles)
#include "tst_windows_files.moc"
