#include "signal/ToneDirectory.h"

#include "signal/CacheRules.h"
#include "signal/Logging.h"
#include "signal/Messages.h"

#include <QByteArrayList>
#include <QFile>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <utility>
#include <vector>

namespace mirelda::signal {

namespace {

// Each level of the way to the cache directory is opened only to find the next one in it:
// that needs the right to search it, not to read it.
#ifdef O_PATH
constexpr int kSearchOnly = O_PATH;
#else
constexpr int kSearchOnly = O_RDONLY;
#endif
constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;
constexpr std::size_t kMostPasswdBytes = 1 << 20;

std::error_code lastError() {
    return {errno, std::generic_category()};
}

QByteArray encoded(const QString& name) {
    return QFile::encodeName(name);
}

// An open descriptor that is closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1)
        : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool isOpen() const { return m_fd >= 0; }

private:
    void reset() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd;
};

FileIdentity identityOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
            static_cast<std::int64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_ctim.tv_sec),
            static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::error_code writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<std::size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (n == 0)
            return make_error_code(FileFault::Incomplete);
        data += n;
        size -= n;
    }
    return {};
}

bool readExactly(int fd, char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::read(fd, data, static_cast<std::size_t>(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

bool isLink(int dir, const char* name) {
    struct stat status {};
    return ::fstatat(dir, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

// Removes `name` unless it is a directory (the user's) or another account's.
void removeOwnFile(int dir, const char* name) {
    struct stat status {};
    if (::fstatat(dir, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid())
        ::unlinkat(dir, name, 0);
}

class PosixToneWrite final : public ToneWrite {
public:
    PosixToneWrite(std::shared_ptr<const Descriptor> dir, QByteArray name, QByteArray temporary,
                   QByteArray image, Descriptor fd)
        : m_dir(std::move(dir))
        , m_name(std::move(name))
        , m_temporary(std::move(temporary))
        , m_image(std::move(image))
        , m_fd(std::move(fd)) {}

    ~PosixToneWrite() override {
        if (m_fd.isOpen()) // never finished: unlinked while still locked, then closed
            ::unlinkat(m_dir->get(), m_temporary.constData(), 0);
    }
    PosixToneWrite(const PosixToneWrite&) = delete;
    PosixToneWrite& operator=(const PosixToneWrite&) = delete;

    std::error_code finish() override {
        if (!m_fd.isOpen())
            return std::make_error_code(std::errc::bad_file_descriptor);
        const int dir = m_dir->get();
        struct stat status {};
        std::error_code error = writeAll(m_fd.get(), m_image.constData(), m_image.size());
        // A full disk may show only when the data is put to the disk, not when it is written.
        if (!error && ::fsync(m_fd.get()) != 0)
            error = lastError();
        if (!error && ::fstat(m_fd.get(), &status) != 0)
            error = lastError();
        if (!error && status.st_size != m_image.size())
            error = make_error_code(FileFault::Incomplete);
        // Renamed while the lock is held: a temporary on its way into place is never swept,
        // however long its sync took.
        const bool renamed =
            !error && ::renameat(dir, m_temporary.constData(), dir, m_name.constData()) == 0;
        if (!error && !renamed)
            error = lastError();
        // Taken after the rename, which may change the file's change time.
        if (renamed && ::fstat(m_fd.get(), &status) == 0)
            m_written = identityOf(status);
        if (::close(m_fd.release()) != 0 && !error)
            error = lastError();
        if (!error)
            return {};
        m_written.reset();
        if (!renamed)
            ::unlinkat(dir, m_temporary.constData(), 0);
        // What stands at the name is no tone (or was renamed and then failed): left in place
        // it would only fail the next check again, or mislead whatever else reads the cache.
        removeOwnFile(dir, m_name.constData());
        return error;
    }

    std::optional<FileIdentity> written() const override { return m_written; }

private:
    std::shared_ptr<const Descriptor> m_dir;
    QByteArray m_name;
    QByteArray m_temporary;
    QByteArray m_image;
    Descriptor m_fd;
    std::optional<FileIdentity> m_written;
};

class PosixToneDirectory final : public ToneDirectory {
public:
    PosixToneDirectory(Descriptor fd, QString path)
        : m_fd(std::make_shared<const Descriptor>(std::move(fd)))
        , m_path(std::move(path)) {}

    const QString& path() const override { return m_path; }

    std::optional<FileIdentity> identity(const QString& name) const override {
        struct stat status {};
        if (::fstatat(m_fd->get(), encoded(name).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(status.st_mode))
            return std::nullopt;
        return identityOf(status);
    }

    std::optional<FileIdentity> matching(const QString& name,
                                         const QByteArray& image) const override {
        // Looked at before opening: a FIFO would block the open, a device could read forever.
        const std::optional<FileIdentity> before = identity(name);
        if (!before || before->size != image.size())
            return std::nullopt;
        // Non-blocking in case something else was put there since; checked again once open.
        Descriptor fd(::openat(m_fd->get(), encoded(name).constData(),
                               O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW));
        struct stat status {};
        if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
            status.st_size != image.size())
            return std::nullopt;
        // The whole content: a tone of another frequency, level or program version has the
        // same size and header, and silence or a torn write may too. 11 kB, a few microseconds.
        QByteArray content(image.size(), Qt::Uninitialized);
        if (!readExactly(fd.get(), content.data(), content.size()) || content != image)
            return std::nullopt;
        return identityOf(status);
    }

    std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                          std::error_code& error) override {
        const QByteArray target = encoded(name);
        TemporaryNames names(name);
        while (const std::optional<QString> next = names.next()) {
            const QByteArray temporary = encoded(*next);
            // O_EXCL: never written through a link or into a file someone else made.
            Descriptor fd(::openat(m_fd->get(), temporary.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                                   0666));
            if (!fd.isOpen()) {
                if (errno == EEXIST)
                    continue;
                error = lastError();
                return nullptr;
            }
            if (!lockFresh(fd.get(), temporary))
                continue;
            error = {};
            return std::make_unique<PosixToneWrite>(m_fd, target, temporary, image, std::move(fd));
        }
        error = std::make_error_code(std::errc::file_exists);
        return nullptr;
    }

    bool gone() const override {
        struct stat status {};
        return ::fstat(m_fd->get(), &status) == 0 && status.st_nlink == 0;
    }

    int sweep(std::chrono::seconds minAge) override {
        Descriptor listing(::openat(m_fd->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        DIR* entries = listing.isOpen() ? ::fdopendir(listing.get()) : nullptr;
        if (!entries) {
            qCWarning(lcCache).noquote() << "cannot read the cache directory" << m_path << ":"
                                         << QString::fromStdString(lastError().message());
            return 0;
        }
        listing.release(); // closed with `entries`
        const std::time_t now = std::time(nullptr);
        int removed = 0;
        for (;;) {
            errno = 0;
            const dirent* entry = ::readdir(entries);
            if (!entry) {
                // An I/O error ends the sweep, nothing more: what is left goes another time.
                if (errno != 0)
                    qCWarning(lcCache).noquote()
                        << "cannot read the cache directory" << m_path << ":"
                        << QString::fromStdString(lastError().message());
                break;
            }
            if (isTemporaryName(QFile::decodeName(entry->d_name)) &&
                removeAbandoned(entry->d_name, now, minAge))
                ++removed;
        }
        ::closedir(entries);
        return removed;
    }

private:
    // Locks a temporary just made. A sweep may have it for a moment between the open and the
    // lock, and may have removed it: then it is given up for another name. Where locks are not
    // to be had at all the write goes on unlocked; no sweep can lock it either, so none removes
    // it.
    bool lockFresh(int fd, const QByteArray& temporary) const {
        int locked = 0;
        do {
            locked = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (locked != 0 && errno == EINTR);
        if (locked != 0 && errno == EWOULDBLOCK) {
            ::unlinkat(m_fd->get(), temporary.constData(), 0);
            return false;
        }
        struct stat status {};
        return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
    }

    // Removes the temporary `name` when it is this user's regular file, no writer holds its
    // lock, and it is older than `minAge` (a writer between its open and its lock).
    bool removeAbandoned(const char* name, std::time_t now, std::chrono::seconds minAge) const {
        const int dir = m_fd->get();
        struct stat named {};
        if (::fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != ::geteuid())
            return false;
        // Open for writing: on a network share the lock is a write lock.
        Descriptor fd(::openat(dir, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {};
        if (!fd.isOpen() || ::fstat(fd.get(), &held) != 0 || !sameFile(held, named) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            return false;
        const std::time_t age = now - held.st_mtim.tv_sec;
        if (age <= minAge.count())
            return false;
        // Removed by its name: the name must still be the file whose lock this is.
        struct stat again {};
        if (::fstatat(dir, name, &again, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(again, held) ||
            ::unlinkat(dir, name, 0) != 0)
            return false;
        qCInfo(lcCache).noquote() << "removed the temporary" << QFile::decodeName(name)
                                  << "that no writer held," << age << "s old";
        return true;
    }

    std::shared_ptr<const Descriptor> m_fd;
    QString m_path;
};

// A level of ours: a directory, not a link, this user's, and nobody else's to write into.
std::error_code checkOwnLevel(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return lastError();
    if (!S_ISDIR(status.st_mode))
        return make_error_code(FileFault::Link);
    if (status.st_uid != ::geteuid())
        return make_error_code(FileFault::ForeignOwner);
    if ((status.st_mode & kOthersMayWrite) != 0)
        return make_error_code(FileFault::OpenToOthers);
    return {};
}

// The levels of `path`, "." and empty ones left out and ".." taken back, as QDir::cleanPath
// does, on the bytes themselves.
QByteArrayList levelsOf(const QByteArray& path) {
    const bool absolute = path.startsWith('/');
    QByteArrayList levels;
    for (const QByteArray& level : path.split('/')) {
        if (level.isEmpty() || level == ".")
            continue;
        if (level == ".." && !levels.isEmpty() && levels.last() != "..")
            levels.removeLast();
        else if (level != ".." || !absolute)
            levels.append(level);
    }
    return levels;
}

QByteArray cleanPath(const QByteArray& path) {
    const QByteArray joined = levelsOf(path).join('/');
    if (path.startsWith('/'))
        return '/' + joined;
    return joined.isEmpty() ? QByteArrayLiteral(".") : joined;
}

// HOME when it names a directory absolutely; else, as when it is unset, this account's home
// from the password database rather than the root directory. Bytes as they are.
QByteArray homeDirectory() {
    QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return home;
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    int error = 0;
    while ((error = ::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < kMostPasswdBytes)
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return QByteArray(found->pw_dir);
    // An account without a home: the root, where the cache's place cannot be made, and the
    // message says where.
    return QByteArrayLiteral("/");
}

} // namespace

SystemPath userCacheDirPath() {
    QByteArray base = qgetenv("XDG_CACHE_HOME");
    // Relative values are invalid and must be ignored.
    if (!base.startsWith('/'))
        base = homeDirectory() + "/.cache";
    return SystemPath::fromBytes(
        cleanPath(base + '/' + QFile::encodeName(userCacheLevels().join(u'/'))));
}

OpenedDirectory openPrivateDirectory(const SystemPath& dir, int ownLevels) {
    const QByteArray clean = cleanPath(dir.bytes());
    const bool absolute = clean.startsWith('/');
    const QByteArrayList levels = levelsOf(clean);
    const qsizetype ownFrom = levels.size() - ownLevels;
    const auto refused = [](const QByteArray& level, std::error_code error) {
        return OpenedDirectory{nullptr, QFile::decodeName(level), error};
    };

    Descriptor at(::open(absolute ? "/" : ".", kSearchOnly | O_DIRECTORY | O_CLOEXEC));
    if (!at.isOpen())
        return refused(clean, lastError());
    QByteArray walked = absolute ? QByteArray() : QByteArrayLiteral(".");
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QByteArray& name = levels[i];
        walked += '/' + name;
        bool own = i >= ownFrom;
        Descriptor next(::openat(at.get(), name.constData(),
                                 kSearchOnly | O_DIRECTORY | O_CLOEXEC | (own ? O_NOFOLLOW : 0)));
        if (!next.isOpen() && errno == ENOENT) {
            // Made here for this user alone, and checked like the program's own levels:
            // someone else may have put something there first.
            if (::mkdirat(at.get(), name.constData(), 0700) != 0 && errno != EEXIST)
                return refused(walked, lastError());
            own = true;
            next = Descriptor(::openat(at.get(), name.constData(),
                                       kSearchOnly | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW));
        }
        if (!next.isOpen()) {
            const std::error_code error = lastError();
            // A link where a directory of ours belongs is refused as that, not as the
            // "not a directory" or "too many links" the open gives for it.
            return refused(walked, own && isLink(at.get(), name.constData())
                                       ? make_error_code(FileFault::Link)
                                       : error);
        }
        if (own)
            if (const std::error_code error = checkOwnLevel(next.get()))
                return refused(walked, error);
        at = std::move(next);
    }
    if (::faccessat(at.get(), ".", W_OK | X_OK, 0) != 0)
        return refused(clean, lastError());
    return {std::make_unique<PosixToneDirectory>(std::move(at), QFile::decodeName(clean)), {}, {}};
}

} // namespace mirelda::signal
