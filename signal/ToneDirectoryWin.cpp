#include "signal/ToneDirectory.h"

#include "signal/Logging.h"
#include "signal/Messages.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

#include <windows.h>

#include <atomic>
#include <string>
#include <utility>

using namespace Qt::StringLiterals;

namespace mirelda::signal {

namespace {

constexpr int kNameAttempts = 100;
constexpr std::int64_t kTicksPerSecond = 10'000'000; // FILETIME counts 100 ns

// Windows' error numbers as the C library's, which the messages word in German.
std::error_code errorOf(DWORD code) {
    switch (code) {
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_WRITE_PROTECT:
        return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::not_a_directory);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::make_error_code(std::errc::device_or_resource_busy);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
        return std::make_error_code(std::errc::filename_too_long);
    default:
        return std::make_error_code(std::errc::io_error);
    }
}

std::error_code lastError() {
    return errorOf(GetLastError());
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

// An open handle that is closed on every way out.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE)
        : m_h(h) {}
    ~Handle() { reset(); }
    Handle(Handle&& other) noexcept
        : m_h(std::exchange(other.m_h, INVALID_HANDLE_VALUE)) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            m_h = std::exchange(other.m_h, INVALID_HANDLE_VALUE);
        }
        return *this;
    }

    HANDLE get() const { return m_h; }
    bool isOpen() const { return m_h != INVALID_HANDLE_VALUE; }
    bool close() { return CloseHandle(std::exchange(m_h, INVALID_HANDLE_VALUE)) != 0; }

private:
    void reset() {
        if (isOpen())
            CloseHandle(m_h);
        m_h = INVALID_HANDLE_VALUE;
    }
    HANDLE m_h;
};

std::int64_t ticksOf(FILETIME t) {
    return std::int64_t((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const std::int64_t written = ticksOf(info.ftLastWriteTime);
    return {info.dwVolumeSerialNumber,
            (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
            written / kTicksPerSecond, written % kTicksPerSecond * 100};
}

// The file's facts when it is a plain file: no directory, no link or junction, no device.
bool plainFile(HANDLE h, BY_HANDLE_FILE_INFORMATION& info) {
    constexpr DWORD kNotPlain =
        FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    return GetFileInformationByHandle(h, &info) && (info.dwFileAttributes & kNotPlain) == 0 &&
           GetFileType(h) == FILE_TYPE_DISK;
}

// Opens an entry as itself: a link or junction is opened, not followed.
Handle openEntry(const std::wstring& path, DWORD access, DWORD share, DWORD flags = 0) {
    return Handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Removes `path` when it is a plain file.
void removePlainFile(const std::wstring& path) {
    Handle h = openEntry(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll, FILE_FLAG_DELETE_ON_CLOSE);
    BY_HANDLE_FILE_INFORMATION info{};
    if (h.isOpen() && !plainFile(h.get(), info)) {
        FILE_DISPOSITION_INFO keep{FALSE};
        SetFileInformationByHandle(h.get(), FileDispositionInfo, &keep, sizeof keep);
    }
}

class WinToneWrite final : public ToneWrite {
public:
    WinToneWrite(std::wstring path, std::wstring temporary, QByteArray image, Handle file)
        : m_path(std::move(path))
        , m_temporary(std::move(temporary))
        , m_image(std::move(image))
        , m_file(std::move(file)) {}

    ~WinToneWrite() override {
        if (m_file.isOpen()) { // never finished
            m_file.close();
            DeleteFileW(m_temporary.c_str());
        }
    }
    WinToneWrite(const WinToneWrite&) = delete;
    WinToneWrite& operator=(const WinToneWrite&) = delete;

    std::error_code finish() override {
        if (!m_file.isOpen())
            return std::make_error_code(std::errc::bad_file_descriptor);
        std::error_code error;
        const char* data = m_image.constData();
        for (qsizetype left = m_image.size(); left > 0 && !error;) {
            DWORD n = 0;
            if (!WriteFile(m_file.get(), data, DWORD(left), &n, nullptr))
                error = lastError();
            else if (n == 0)
                error = make_error_code(FileFault::Incomplete);
            data += n;
            left -= n;
        }
        // A full disk may show only when the data is put to the disk.
        if (!error && !FlushFileBuffers(m_file.get()))
            error = lastError();
        BY_HANDLE_FILE_INFORMATION info{};
        if (!error && !GetFileInformationByHandle(m_file.get(), &info))
            error = lastError();
        if (!error && identityOf(info).size != m_image.size())
            error = make_error_code(FileFault::Incomplete);
        // Held open with no sharing until here, so no sweep could take it; moved once closed.
        // A sweep leaves it alone meanwhile: it was written just now.
        if (!m_file.close() && !error)
            error = lastError();
        // A directory at the name is said as that, not as the "access denied" of the move.
        const DWORD standing = GetFileAttributesW(m_path.c_str());
        if (!error && standing != INVALID_FILE_ATTRIBUTES &&
            (standing & FILE_ATTRIBUTE_DIRECTORY) != 0)
            error = std::make_error_code(std::errc::is_a_directory);
        const bool moved =
            !error && MoveFileExW(m_temporary.c_str(), m_path.c_str(),
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (!error && !moved)
            error = lastError();
        if (moved) {
            Handle written = openEntry(m_path, FILE_READ_ATTRIBUTES, kShareAll);
            if (written.isOpen() && plainFile(written.get(), info))
                m_written = identityOf(info);
            else
                error = lastError();
        }
        if (!error)
            return {};
        m_written.reset();
        if (!moved)
            DeleteFileW(m_temporary.c_str());
        // What stands at the name is no tone: left in place it would mislead the next look.
        removePlainFile(m_path);
        return error;
    }

    std::optional<FileIdentity> written() const override { return m_written; }

private:
    std::wstring m_path;
    std::wstring m_temporary;
    QByteArray m_image;
    Handle m_file;
    std::optional<FileIdentity> m_written;
};

class WinToneDirectory final : public ToneDirectory {
public:
    WinToneDirectory(Handle dir, QString path)
        : m_dir(std::move(dir))
        , m_path(std::move(path))
        , m_native(native(m_path)) {}

    const QString& path() const override { return m_path; }

    std::optional<FileIdentity> identity(const QString& name) const override {
        Handle h = openEntry(pathOf(name), FILE_READ_ATTRIBUTES, kShareAll);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!h.isOpen() || !plainFile(h.get(), info))
            return std::nullopt;
        return identityOf(info);
    }

    std::optional<FileIdentity> matching(const QString& name,
                                         const QByteArray& image) const override {
        Handle h = openEntry(pathOf(name), GENERIC_READ, FILE_SHARE_READ);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!h.isOpen() || !plainFile(h.get(), info) || identityOf(info).size != image.size())
            return std::nullopt;
        // The whole content: a tone of another frequency or level has the same size.
        QByteArray content(image.size(), Qt::Uninitialized);
        DWORD n = 0;
        if (!ReadFile(h.get(), content.data(), DWORD(content.size()), &n, nullptr) ||
            qsizetype(n) != content.size() || content != image)
            return std::nullopt;
        return identityOf(info);
    }

    std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                          std::error_code& error) override {
        const QString prefix = u'.' + name + u'.' + QString::number(GetCurrentProcessId()) + u'-';
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::wstring temporary =
                pathOf(prefix + QString::number(m_counter.fetch_add(1)) + u".tmp"_s);
            // Shared with nobody while it is written: that is its lock against any sweep.
            Handle file(CreateFileW(temporary.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!file.isOpen()) {
                if (GetLastError() == ERROR_FILE_EXISTS)
                    continue;
                error = lastError();
                return nullptr;
            }
            error = {};
            return std::make_unique<WinToneWrite>(pathOf(name), temporary, image, std::move(file));
        }
        error = std::make_error_code(std::errc::file_exists);
        return nullptr;
    }

    // Held without delete sharing, it cannot go while open; at most its removal is pending.
    bool gone() const override {
        FILE_STANDARD_INFO info{};
        return GetFileInformationByHandleEx(m_dir.get(), FileStandardInfo, &info, sizeof info) &&
               info.DeletePending;
    }

    int sweep(std::chrono::seconds minAge) override {
        static const QRegularExpression kTemporaryName(
            QStringLiteral(R"(^\..+\.wav\.\d+-\d+\.tmp$)"));
        WIN32_FIND_DATAW entry{};
        const std::wstring pattern = m_native + L"\\.*.tmp";
        HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, 0);
        if (find == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_NOT_FOUND)
                qCWarning(lcCache).noquote() << "cannot read the cache directory" << m_path << ":"
                                             << reasonText(lastError());
            return 0;
        }
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        int removed = 0;
        do {
            const QString name = QString::fromWCharArray(entry.cFileName);
            if (!kTemporaryName.match(name).hasMatch() ||
                (entry.dwFileAttributes &
                 (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
                continue;
            const std::int64_t age =
                (ticksOf(now) - ticksOf(entry.ftLastWriteTime)) / kTicksPerSecond;
            if (age <= minAge.count())
                continue;
            // Opened with no sharing: fails while a writer holds it open; removed when closed.
            Handle h = openEntry(pathOf(name), DELETE | FILE_READ_ATTRIBUTES, 0,
                                 FILE_FLAG_DELETE_ON_CLOSE);
            BY_HANDLE_FILE_INFORMATION info{};
            if (!h.isOpen())
                continue;
            if (!plainFile(h.get(), info)) {
                FILE_DISPOSITION_INFO keep{FALSE};
                SetFileInformationByHandle(h.get(), FileDispositionInfo, &keep, sizeof keep);
                continue;
            }
            qCInfo(lcCache).noquote()
                << "removed the temporary" << name << "that no writer held," << age << "s old";
            ++removed;
        } while (FindNextFileW(find, &entry));
        FindClose(find);
        return removed;
    }

private:
    std::wstring pathOf(const QString& name) const {
        return m_native + L'\\' + name.toStdWString();
    }

    // Held open without delete sharing: the directory cannot be renamed or removed, nor a
    // link put in its place, while the program uses it.
    Handle m_dir;
    QString m_path;
    std::wstring m_native;
    static inline std::atomic<unsigned> m_counter{0};
};

// A level of ours: a directory, not a link or junction.
std::error_code checkOwnLevel(const QString& level) {
    const DWORD attributes = GetFileAttributesW(native(level).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return lastError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return make_error_code(FileFault::Link);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return std::make_error_code(std::errc::not_a_directory);
    return {};
}

} // namespace

// Windows gives the environment as UTF-16, which a QString holds as it is.
SystemPath userCacheDirPath() {
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/AppData/Local");
    return QDir::cleanPath(QDir::fromNativeSeparators(base) + QStringLiteral("/Mirelda/Sound"));
}

// Windows gives a user's profile to that user alone by its access rules, and a folder the
// user chose for a copied program (a USB stick) may have no owners at all: a level is refused
// when it is a link or junction, not by its owner.
OpenedDirectory openPrivateDirectory(const SystemPath& dir, int ownLevels) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(dir.text()));
    const QStringList levels = clean.split(u'/', Qt::SkipEmptyParts);
    const qsizetype ownFrom = levels.size() - ownLevels;
    const auto refused = [](QString level, std::error_code error) {
        return OpenedDirectory{nullptr, std::move(level), error};
    };
    const bool share = clean.startsWith(u"//"_s); // \\server\share\...
    QString walked = share ? u"/"_s : QString();
    for (qsizetype i = 0; i < levels.size(); ++i) {
        walked += (walked.isEmpty() ? QString() : u"/"_s) + levels[i];
        if ((i == 0 && levels[i].endsWith(u':')) || (share && i < 2))
            continue; // the drive, or the server and its share
        bool own = i >= ownFrom;
        if (GetFileAttributesW(native(walked).c_str()) == INVALID_FILE_ATTRIBUTES) {
            const DWORD missing = GetLastError();
            if (missing != ERROR_FILE_NOT_FOUND && missing != ERROR_PATH_NOT_FOUND)
                return refused(walked, errorOf(missing));
            if (!CreateDirectoryW(native(walked).c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                return refused(walked, lastError());
            own = true;
        }
        if (own)
            if (const std::error_code error = checkOwnLevel(walked))
                return refused(walked, error);
    }
    Handle at(CreateFileW(native(clean).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!at.isOpen())
        return refused(clean, lastError());
    if (!GetFileInformationByHandle(at.get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return refused(clean, make_error_code(FileFault::Link));
    // Writable for this user: the folder of a program installed under Program Files is not.
    const std::wstring probe = native(clean + u"/.mirelda-write-test."_s +
                                      QString::number(GetCurrentProcessId()) + u".tmp"_s);
    Handle test(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!test.isOpen())
        return refused(clean, lastError());
    return {std::make_unique<WinToneDirectory>(std::move(at), clean), {}, {}};
}

} // namespace mirelda::signal
