#include "signal/ToneCache.h"

#include "signal/Messages.h"
#include "signal/ToneSynth.h"
#include "signal/WaveFormat.h"

#include <QDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace mirelda::signal {

namespace {

fs::path fsPath(const QString& path) {
    return fs::path(path.toStdU16String());
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// An open descriptor that is closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // close() reports write errors that an earlier call could not see yet (network file
    // systems), so its result counts.
    std::error_code close() {
        const int fd = std::exchange(m_fd, -1);
        return ::close(fd) == 0 ? std::error_code() : lastError();
    }

private:
    int m_fd;
};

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

// A fresh name beside the target, hidden, unique within this process and against others.
Descriptor createTemporary(const fs::path& target, fs::path& name, std::error_code& error) {
    static unsigned counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely on the chained operator+.
        std::string leaf(1, '.');
        leaf.append(target.filename().string())
            .append(1, '.')
            .append(std::to_string(::getpid()))
            .append(1, '-')
            .append(std::to_string(counter++))
            .append(".tmp");
        name = target.parent_path() / leaf;
        // O_EXCL: never write through a link or into a file someone else made.
        Descriptor fd(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
        if (fd.isOpen() || errno != EEXIST) {
            error = fd.isOpen() ? std::error_code() : lastError();
            return fd;
        }
    }
    error = std::make_error_code(std::errc::file_exists);
    return Descriptor(-1);
}

} // namespace

QString cacheDirPath(const QString& programDir) {
    return QDir(programDir).filePath(QStringLiteral("Sound"));
}

QString toneFilePath(const QString& programDir, std::int32_t frequency) {
    return toneFileIn(cacheDirPath(programDir), frequency);
}

QString toneFileIn(const QString& cacheDir, std::int32_t frequency) {
    return cacheDir + u'/' + QString::number(frequency) + QStringLiteral(".wav");
}

QString userCacheDirPath() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    // Relative values are invalid and must be ignored.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(base + QStringLiteral("/mirelda/Sound"));
}

bool frequencyTooHigh(std::int32_t frequency) {
    return frequency > SampleRate * 0.6;
}

std::error_code ensureCacheDir(const QString& programDir) {
    const fs::path dir = fsPath(cacheDirPath(programDir));
    std::error_code error;
    if (fs::is_directory(dir, error))
        return {};
    fs::create_directory(dir, error);
    return error;
}

namespace {

// A directory we may put files into and remove them from.
bool writableDir(const fs::path& dir) {
    struct stat status {};
    return ::stat(dir.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Makes `dir` and any missing parents, each for this user alone. What stands there already is
// taken as it is, but the last level must be ours: another account's directory would let it
// put tones in our place.
std::error_code makePrivateDir(const fs::path& dir) {
    std::vector<fs::path> missing;
    for (fs::path p = dir; !p.empty(); p = p.parent_path()) {
        struct stat status {};
        if (::lstat(p.c_str(), &status) == 0)
            break;
        if (errno != ENOENT)
            return lastError();
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
            return lastError();
    struct stat status {};
    if (::stat(dir.c_str(), &status) != 0)
        return lastError();
    if (!S_ISDIR(status.st_mode))
        return std::make_error_code(std::errc::not_a_directory);
    if (status.st_uid != ::getuid() || ::access(dir.c_str(), W_OK | X_OK) != 0)
        return std::make_error_code(std::errc::permission_denied);
    return {};
}

} // namespace

CacheDirChoice chooseCacheDir(const QString& programDir, const QString& userCacheDir) {
    if (!programDir.isEmpty()) {
        const QString beside = cacheDirPath(programDir);
        const fs::path dir = fsPath(beside);
        std::error_code ignored;
        if (writableDir(dir) || (fs::create_directory(dir, ignored) && writableDir(dir)))
            return {beside, {}};
    }
    return {userCacheDir, makePrivateDir(fsPath(userCacheDir))};
}

namespace {

// Follows links: a link to a complete tone is as good as the tone.
std::optional<CheckedTones::Identity> regularFileIdentity(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return CheckedTones::Identity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_ctim.tv_sec),
        static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

} // namespace

bool CheckedTones::contains(const Identity& id) const {
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void CheckedTones::insert(const Identity& id) {
    if (!contains(id))
        m_ids.push_back(id);
}

bool holdsCompleteTone(const QString& path, std::int32_t durationMs) {
    const fs::path file = fsPath(path);
    const auto size = static_cast<std::int64_t>(toneFileSize(durationMs));
    // Looked at before opening: a FIFO would block the open, a device could read forever.
    const std::optional<CheckedTones::Identity> before = regularFileIdentity(file);
    if (!before || before->size != size)
        return false;
    // Non-blocking in case something else was put there since; checked again once open.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != size)
        return false;

    const QByteArray expected = toneHeader(durationMs);
    QByteArray header(expected.size(), '\0');
    qsizetype got = 0;
    while (got < header.size()) {
        const ssize_t n =
            ::read(fd.get(), header.data() + got, static_cast<std::size_t>(header.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += n;
    }
    return header == expected;
}

std::error_code writeToneFile(const QString& path, const QByteArray& image) {
    const fs::path target = fsPath(path);
    fs::path temporary;
    std::error_code error;
    Descriptor fd = createTemporary(target, temporary, error);
    if (error)
        return error;

    struct stat status {};
    error = writeAll(fd.get(), image.constData(), image.size());
    // A full disk may show only when the data is put to the disk, not when it is written.
    if (!error && ::fsync(fd.get()) != 0)
        error = lastError();
    if (!error && ::fstat(fd.get(), &status) != 0)
        error = lastError();
    if (!error && status.st_size != image.size())
        error = make_error_code(FileFault::Incomplete);
    if (const std::error_code closed = fd.close(); !error)
        error = closed;
    if (!error)
        fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored; // the first failure is the one to report
        fs::remove(temporary, ignored);
    }
    return error;
}

ToneOutcome ensureToneFile(const QString& path, std::int32_t frequency, std::int32_t durationMs,
                           std::uint8_t amplitude, CheckedTones& checked) {
    const fs::path file = fsPath(path);
    if (const auto id = regularFileIdentity(file); id && checked.contains(*id))
        return {ToneOutcome::Status::Present, {}};
    if (holdsCompleteTone(path, durationMs)) {
        if (const auto id = regularFileIdentity(file))
            checked.insert(*id);
        return {ToneOutcome::Status::Present, {}};
    }
    if (frequencyTooHigh(frequency))
        return {ToneOutcome::Status::TooHigh, {}};
    if (const std::error_code error =
            writeToneFile(path, makeToneImage(frequency, durationMs, amplitude))) {
        // What stands there is no tone; left in place it would only fail the next check
        // again, or mislead whatever else reads the cache. A directory is the user's.
        std::error_code ignored;
        if (const fs::file_type type = fs::symlink_status(file, ignored).type();
            type != fs::file_type::directory && type != fs::file_type::not_found)
            fs::remove(file, ignored);
        return {ToneOutcome::Status::Failed, error};
    }
    if (const auto id = regularFileIdentity(file))
        checked.insert(*id);
    return {ToneOutcome::Status::Written, {}};
}

} // namespace mirelda::signal
