#include "signal/ToneDirectory.h"

#include "signal/CacheRules.h"
#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/WindowsFiles.h"

#include <QDir>
#include <QStringList>

#include <windows.h>

#include <aclapi.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace mirelda::signal {

static_assert(kReparsePointAttribute == FILE_ATTRIBUTE_REPARSE_POINT);

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000; // FILETIME counts 100 ns

// A virus scanner, the indexer, OneDrive or a backup opens a fresh file for a moment, often
// without letting it be replaced or removed meanwhile: such a step is tried again, with
// growing pauses, for this long before the file counts as held by another program.
constexpr std::chrono::milliseconds kHeldFor{2000};
constexpr std::chrono::milliseconds kFirstPause{10};
constexpr std::chrono::milliseconds kLongestPause{250};

// Failures that another program's open handle gives and that pass when it closes it. Windows
// says "access denied" too for a file replaced or removed while another program holds it
// without delete sharing, and for a name whose removal is pending.
bool mayPass(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
           code == ERROR_ACCESS_DENIED;
}

// Runs `step` (true on success, else GetLastError() says why) until it succeeds, fails for
// good, or kHeldFor has gone by in failures that may pass. ERROR_SUCCESS, or the last code.
template <class Step> DWORD whileHeld(const Step& step) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + kHeldFor;
    std::chrono::milliseconds pause = kFirstPause;
    for (;;) {
        if (step())
            return ERROR_SUCCESS;
        const DWORD code = GetLastError();
        const Clock::time_point now = Clock::now();
        if (!mayPass(code) || now >= until)
            return code;
        std::this_thread::sleep_for(std::min<Clock::duration>(pause, until - now));
        pause = std::min(pause * 2, kLongestPause);
    }
}

std::wstring native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}

QString shown(const std::wstring& path) {
    return QDir::fromNativeSeparators(QString::fromStdWString(path));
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

// Whole seconds from `then` to `now`.
std::int64_t ageOf(FILETIME now, FILETIME then) {
    return (ticksOf(now) - ticksOf(then)) / kTicksPerSecond;
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
    const std::int64_t written = ticksOf(info.ftLastWriteTime);
    return {info.dwVolumeSerialNumber,
            (std::uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
            std::int64_t((std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
            written / kTicksPerSecond, written % kTicksPerSecond * 100};
}

// What an open entry is. A look that failed is that failure, not a verdict on the entry.
struct Entry {
    std::error_code error;
    bool plainFile = false; // no directory, no link or junction, no device
    bool link = false;
    BY_HANDLE_FILE_INFORMATION info{};
};

Entry lookAt(HANDLE h) {
    Entry entry;
    if (!GetFileInformationByHandle(h, &entry.info)) {
        entry.error = lastWindowsError();
        return entry;
    }
    const DWORD attributes = entry.info.dwFileAttributes;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
        !GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag))
        tag.ReparseTag = 0; // unread: taken for a link
    entry.link = isLinkEntry(attributes, tag.ReparseTag);
    entry.plainFile = !entry.link &&
                      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0 &&
                      GetFileType(h) == FILE_TYPE_DISK;
    return entry;
}

// The attributes and reparse tag of `path` as its folder lists it, the entry itself and not
// what a link leads to; INVALID_FILE_ATTRIBUTES when there is none (GetLastError says why).
DWORD listedAttributes(const std::wstring& path, DWORD& tag) {
    WIN32_FIND_DATAW found{};
    const HANDLE find =
        FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return INVALID_FILE_ATTRIBUTES;
    FindClose(find);
    tag = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? found.dwReserved0 : 0;
    return found.dwFileAttributes;
}

// Opens an entry as itself: a link or junction is opened, not followed.
Handle openEntry(const std::wstring& path, DWORD access, DWORD share, DWORD flags = 0) {
    return Handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr));
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Removes the open entry once it is closed; it was opened with DELETE access.
bool removeOnClose(HANDLE h) {
    FILE_DISPOSITION_INFO remove{TRUE};
    return SetFileInformationByHandle(h, FileDispositionInfo, &remove, sizeof remove) != 0;
}

// Removes `path` when it is a plain file: looked at first, through the handle that then removes
// it, so nothing else is ever taken.
void removePlainFile(const std::wstring& path) {
    Handle h = openEntry(path, DELETE | FILE_READ_ATTRIBUTES, kShareAll);
    if (h.isOpen() && lookAt(h.get()).plainFile && !removeOnClose(h.get()))
        qCWarning(lcCache).noquote() << "cannot remove" << shown(path) << ":"
                                     << QString::fromStdString(lastWindowsError().message());
}

// Gives the open file the name `path`, replacing what stood there: the file stays open, and
// locked, as it takes the name.
bool renameOpen(HANDLE h, const std::wstring& path) {
    const auto bytes = DWORD(path.size() * sizeof(wchar_t));
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = TRUE;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = bytes;
    std::memcpy(rename->FileName, path.data(), bytes);
    return SetFileInformationByHandle(h, FileRenameInfo, rename, DWORD(buffer.size())) != 0;
}

// The error a step on `path` ended with, once it was tried for kHeldFor. Still kept out by
// another program's handle: said as that, its code in the log.
std::error_code heldOrFailed(DWORD code, const std::wstring& path) {
    bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    if (code == ERROR_ACCESS_DENIED) {
        // Denied to replace it: held without delete sharing, or not ours to replace at all.
        const Handle probe = openEntry(path, DELETE, kShareAll);
        held = !probe.isOpen() && GetLastError() == ERROR_SHARING_VIOLATION;
    }
    const std::error_code error = windowsError(code);
    if (!held)
        return error;
    qCWarning(lcCache).noquote() << shown(path) << "is still held by another program after"
                                 << kHeldFor.count()
                                 << "ms:" << QString::fromStdString(error.message());
    return make_error_code(FileFault::HeldByOther);
}

class WinToneWrite final : public ToneWrite {
public:
    WinToneWrite(std::wstring path, QByteArray image, Handle file)
        : m_path(std::move(path))
        , m_image(std::move(image))
        , m_file(std::move(file)) {}

    ~WinToneWrite() override {
        if (m_file.isOpen()) // never finished: removed through the handle that locks it
            removeOnClose(m_file.get());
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
                error = lastWindowsError();
            else if (n == 0)
                error = make_error_code(FileFault::Incomplete);
            data += n;
            left -= n;
        }
        // A full disk may show only when the data is put to the disk.
        if (!error && !FlushFileBuffers(m_file.get()))
            error = lastWindowsError();
        BY_HANDLE_FILE_INFORMATION info{};
        if (!error && !GetFileInformationByHandle(m_file.get(), &info))
            error = lastWindowsError();
        if (!error && identityOf(info).size != m_image.size())
            error = make_error_code(FileFault::Incomplete);
        // A directory at the name is said as that, not as the "access denied" of the rename.
        const DWORD standing = GetFileAttributesW(m_path.c_str());
        if (!error && standing != INVALID_FILE_ATTRIBUTES &&
            (standing & FILE_ATTRIBUTE_DIRECTORY) != 0)
            error = std::make_error_code(std::errc::is_a_directory);
        // Renamed while still open and shared with nobody: no sweep of another copy, and no
        // scanner, can take the temporary between its close and its rename.
        bool renamed = false;
        if (!error) {
            const DWORD code = whileHeld([&] { return renameOpen(m_file.get(), m_path); });
            renamed = code == ERROR_SUCCESS;
            if (!renamed)
                error = heldOrFailed(code, m_path);
        }
        if (renamed) {
            if (GetFileInformationByHandle(m_file.get(), &info))
                m_written = identityOf(info);
            else
                error = lastWindowsError();
        }
        if (error && !renamed)
            removeOnClose(m_file.get());
        if (!m_file.close() && !error)
            error = lastWindowsError();
        if (!error)
            return {};
        m_written.reset();
        // What stands at the name is no tone: left in place it would mislead the next look.
        removePlainFile(m_path);
        return error;
    }

    std::optional<FileIdentity> written() const override { return m_written; }

private:
    std::wstring m_path;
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
        const Entry entry = h.isOpen() ? lookAt(h.get()) : Entry{};
        if (!entry.plainFile)
            return std::nullopt;
        return identityOf(entry.info);
    }

    std::optional<FileIdentity> matching(const QString& name,
                                         const QByteArray& image) const override {
        // Looked at first: a directory would be "access denied" to open, not worth a wait.
        const std::optional<FileIdentity> before = identity(name);
        if (!before || before->size != image.size())
            return std::nullopt;
        Handle h;
        const std::wstring path = pathOf(name);
        const DWORD code = whileHeld([&] {
            h = openEntry(path, GENERIC_READ, FILE_SHARE_READ);
            return h.isOpen();
        });
        const Entry entry = h.isOpen() ? lookAt(h.get()) : Entry{};
        if (code != ERROR_SUCCESS)
            qCInfo(lcCache).noquote() << "cannot look into" << shown(path) << ":"
                                      << QString::fromStdString(windowsError(code).message());
        if (!entry.plainFile || identityOf(entry.info).size != image.size())
            return std::nullopt;
        // The whole content: a tone of another frequency or level has the same size.
        QByteArray content(image.size(), Qt::Uninitialized);
        DWORD n = 0;
        if (!ReadFile(h.get(), content.data(), DWORD(content.size()), &n, nullptr) ||
            qsizetype(n) != content.size() || content != image)
            return std::nullopt;
        return identityOf(entry.info);
    }

    std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                          std::error_code& error) override {
        TemporaryNames names(name);
        while (const std::optional<QString> next = names.next()) {
            const std::wstring temporary = pathOf(*next);
            // Shared with nobody until it bears its name: that is its lock against any sweep.
            // DELETE access: it is renamed, or removed, through this handle.
            Handle file;
            const DWORD code = whileHeld([&] {
                file = Handle(CreateFileW(temporary.c_str(),
                                          GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
                return file.isOpen();
            });
            if (code == ERROR_FILE_EXISTS)
                continue;
            if (code != ERROR_SUCCESS) {
                error = heldOrFailed(code, temporary);
                return nullptr;
            }
            error = {};
            return std::make_unique<WinToneWrite>(pathOf(name), image, std::move(file));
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
        WIN32_FIND_DATAW entry{};
        const std::wstring pattern = pathOf(temporaryWildcard());
        HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                       FindExSearchNameMatch, nullptr, 0);
        if (find == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_NOT_FOUND)
                qCWarning(lcCache).noquote()
                    << "cannot read the cache directory" << m_path << ":"
                    << QString::fromStdString(lastWindowsError().message());
            return 0;
        }
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        int removed = 0;
        do {
            const QString name = QString::fromWCharArray(entry.cFileName);
            const DWORD tag = entry.dwReserved0; // the reparse tag, where there is a reparse point
            // A first cut by the listing; what is left is looked at again through its handle.
            if (isTemporaryName(name) && (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                !isLinkEntry(entry.dwFileAttributes, tag) &&
                ageOf(now, entry.ftLastWriteTime) > minAge.count() && removeAbandoned(name, minAge))
                ++removed;
        } while (FindNextFileW(find, &entry));
        FindClose(find);
        return removed;
    }

private:
    std::wstring pathOf(const QString& name) const {
        return m_native + L'\\' + name.toStdWString();
    }

    // Removes the temporary `name` when it is a plain file that no writer holds open and that
    // is older than `minAge`. Opened shared with nobody: that fails while a writer has it; and
    // held so, it is looked at and then removed through the same handle, never by its name.
    bool removeAbandoned(const QString& name, std::chrono::seconds minAge) const {
        Handle h = openEntry(pathOf(name), DELETE | FILE_READ_ATTRIBUTES, 0);
        if (!h.isOpen())
            return false;
        const Entry entry = lookAt(h.get());
        if (!entry.plainFile)
            return false;
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        const std::int64_t age = ageOf(now, entry.info.ftLastWriteTime);
        if (age <= minAge.count())
            return false;
        if (!removeOnClose(h.get())) {
            qCWarning(lcCache).noquote() << "cannot remove the temporary" << name << ":"
                                         << QString::fromStdString(lastWindowsError().message());
            return false;
        }
        qCInfo(lcCache).noquote() << "removed the temporary" << name << "that no writer held,"
                                  << age << "s old";
        return true;
    }

    // Held open without delete sharing: the directory cannot be renamed or removed, nor a
    // link put in its place, while the program uses it.
    Handle m_dir;
    QString m_path;
    std::wstring m_native;
};

// One of this process's token's facts (TokenUser, TokenOwner, TokenGroups), in its own
// buffer; empty when it cannot be read.
std::vector<char> tokenFact(TOKEN_INFORMATION_CLASS fact) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    DWORD size = 0;
    GetTokenInformation(token, fact, nullptr, 0, &size);
    std::vector<char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, fact, buffer.data(), size, &size))
        buffer.clear();
    CloseHandle(token);
    return buffer;
}

// Whether `owner` is this user: the account itself, or whom its new files are given to. An
// administrator's elevated programs give them to the Administrators group, so that group
// counts where the user is one of it, even while not elevated now; it may do anything on this
// machine anyway. Anyone else's folder could lead the tones, and their removal, elsewhere.
bool isThisUser(PSID owner) {
    const std::vector<char> user = tokenFact(TokenUser);
    if (!user.empty() &&
        EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid))
        return true;
    const std::vector<char> given = tokenFact(TokenOwner);
    if (!given.empty() &&
        EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(given.data())->Owner))
        return true;
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID administrators = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0,
                                  0, 0, 0, 0, 0, &administrators))
        return false;
    bool member = false;
    if (EqualSid(owner, administrators)) {
        const std::vector<char> groups = tokenFact(TokenGroups);
        const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
        for (DWORD i = 0; !groups.empty() && i < list->GroupCount && !member; ++i)
            member = EqualSid(list->Groups[i].Sid, administrators);
    }
    FreeSid(administrators);
    return member;
}

// The owner's check of a level of ours, where its volume records owners (NTFS does; FAT and
// exFAT, as on many USB sticks, do not).
std::error_code checkOwner(const QString& level) {
    Handle h(CreateFileW(native(level).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!h.isOpen())
        return lastWindowsError();
    DWORD volume = 0;
    if (GetVolumeInformationByHandleW(h.get(), nullptr, 0, nullptr, nullptr, &volume, nullptr, 0) &&
        (volume & FILE_PERSISTENT_ACLS) == 0)
        return {};
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD code = GetSecurityInfo(h.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &descriptor);
    std::error_code error;
    if (code != ERROR_SUCCESS)
        error = windowsError(code);
    else if (!owner || !isThisUser(owner))
        error = make_error_code(FileFault::ForeignOwner);
    LocalFree(descriptor);
    return error;
}

// A level of ours: a directory, not a link or junction (a OneDrive folder is one of ours),
// and this user's.
std::error_code checkOwnLevel(const QString& level) {
    DWORD tag = 0;
    const DWORD attributes = listedAttributes(native(level), tag);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return lastWindowsError();
    if (isLinkEntry(attributes, tag))
        return make_error_code(FileFault::Link);
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        return std::make_error_code(std::errc::not_a_directory);
    return checkOwner(level);
}

} // namespace

// Windows gives the environment as UTF-16, which a QString holds as it is.
SystemPath userCacheDirPath() {
    QString base = qEnvironmentVariable("LOCALAPPDATA");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/AppData/Local");
    return userCacheDir(QDir::fromNativeSeparators(base));
}

// Windows gives a user's profile to that user alone by its access rules; the levels of ours
// must besides be no link or junction, and this user's where the volume records an owner. A
// folder the user chose for a copied program (a USB stick) may record none.
OpenedDirectory openPrivateDirectory(const SystemPath& dir, int ownLevels) {
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(dir.text()));
    const QStringList levels = clean.split(u'/', Qt::SkipEmptyParts);
    const qsizetype ownFrom = levels.size() - ownLevels;
    const auto refused = &OpenedDirectory::refused;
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
                return refused(walked, windowsError(missing));
            if (!CreateDirectoryW(native(walked).c_str(), nullptr) &&
                GetLastError() != ERROR_ALREADY_EXISTS)
                return refused(walked, lastWindowsError());
            own = true;
        }
        if (own)
            if (const std::error_code error = checkOwnLevel(walked))
                return refused(walked, error);
    }
    Handle at(CreateFileW(native(clean).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!at.isOpen())
        return refused(clean, lastWindowsError());
    const Entry opened = lookAt(at.get());
    if (opened.error)
        return refused(clean, opened.error);
    if (opened.link)
        return refused(clean, make_error_code(FileFault::Link));
    // Writable for this user: the folder of a program installed under Program Files is not.
    // Asked once, at once: a refusal here sends the tones to the user's own cache.
    const std::wstring probe = native(clean + u"/.mirelda-write-test."_s +
                                      QString::number(GetCurrentProcessId()) + u".tmp"_s);
    Handle test(CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    if (!test.isOpen())
        return refused(clean, lastWindowsError());
    return {std::make_unique<WinToneDirectory>(std::move(at), clean), {}, {}};
}

} // namespace mirelda::signal
