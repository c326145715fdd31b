#include "signal/ToneCache.h"

#include "signal/Logging.h"
#include "signal/Messages.h"
#include "signal/ToneSynth.h"
#include "signal/WaveFormat.h"

#include <QDir>
#include <QRegularExpression>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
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
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }

    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    bool isOpen() const { return m_fd >= 0; }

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
    std::reverse(missing.begin(), missing.end()); // the outermost first
    for (const fs::path& p : missing)
        if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST)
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
std::optional<CheckedTones::Identity> identityOf(const struct stat& status) {
    return CheckedTones::Identity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
        static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_ctim.tv_sec),
        static_cast<std::int64_t>(status.st_ctim.tv_nsec)};
}

std::optional<CheckedTones::Identity> regularFileIdentity(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return identityOf(status);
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

} // namespace

bool CheckedTones::contains(const Identity& id) const {
    return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
}

void CheckedTones::insert(const Identity& id) {
    if (!contains(id))
        m_ids.push_back(id);
}

bool holdsTone(const QString& path, const QByteArray& image) {
    const fs::path file = fsPath(path);
    // Looked at before opening: a FIFO would block the open, a device could read forever.
    const std::optional<CheckedTones::Identity> before = regularFileIdentity(file);
    if (!before || before->size != image.size())
        return false;
    // Non-blocking in case something else was put there since; checked again once open.
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (!fd.isOpen() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != image.size())
        return false;
    // The whole content: a tone of another frequency, level or program version has the same
    // size and header, and silence or a torn write may too. 11 kB, a few microseconds.
    QByteArray content(image.size(), Qt::Uninitialized);
    return readExactly(fd.get(), content.data(), content.size()) && content == image;
}

namespace {

std::error_code writeImage(int fd, const QByteArray& image, const fs::path& temporary,
                           const fs::path& target, std::optional<CheckedTones::Identity>& written) {
    struct stat status {};
    std::error_code error = writeAll(fd, image.constData(), image.size());
    // A full disk may show only when the data is put to the disk, not when it is written.
    if (!error && ::fsync(fd) != 0)
        error = lastError();
    if (!error && ::fstat(fd, &status) != 0)
        error = lastError();
    if (!error && status.st_size != image.size())
        error = make_error_code(FileFault::Incomplete);
    if (::close(fd) != 0 && !error)
        error = lastError();
    if (!error)
        fs::rename(temporary, target, error);
    if (error) {
        std::error_code ignored; // the first failure is the one to report
        fs::remove(temporary, ignored);
        return error;
    }
    written = regularFileIdentity(target);
    return {};
}

} // namespace

std::error_code writeToneFile(const QString& path, const QByteArray& image) {
    ignoreFileSizeSignal();
    const fs::path target = fsPath(path);
    fs::path temporary;
    std::error_code error;
    Descriptor fd = createTemporary(target, temporary, error);
    if (error)
        return error;
    std::optional<CheckedTones::Identity> written;
    return writeImage(fd.release(), image, temporary, target, written);
}

void ignoreFileSizeSignal() {
    static const bool done = [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGXFSZ, &action, nullptr) == 0;
    }();
    (void)done;
}

int sweepTemporaries(const QString& dir, int maxAgeSeconds) {
    static const QRegularExpression name(QStringLiteral(R"(^\..+\.wav\.(\d+)-\d+\.tmp$)"));
    const fs::path base = fsPath(dir);
    const pid_t self = ::getpid();
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
        const QString leaf = QString::fromStdString(entry.path().filename().string());
        const QRegularExpressionMatch match = name.match(leaf);
        if (!match.hasMatch())
            continue;
        bool parsed = false;
        const auto pid = static_cast<pid_t>(match.captured(1).toLongLong(&parsed));
        struct stat status {};
        if (!parsed || pid == self || ::lstat(entry.path().c_str(), &status) != 0 ||
            !S_ISREG(status.st_mode))
            continue;
        // EPERM: the process is there, only not ours to signal.
        const bool writerGone = pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH);
        const bool old = now - status.st_mtim.tv_sec > maxAgeSeconds;
        if (!writerGone && !old)
            continue;
        if (::unlink(entry.path().c_str()) == 0) {
            ++removed;
            qCInfo(lcCache).noquote() << "removed the temporary" << leaf << "left by process" << pid
                                      << (writerGone ? "(gone)" : "(older than a minute)");
        }
    }
    return removed;
}

ToneWrite::ToneWrite(QString path, QByteArray image, std::string temporary, int fd)
    : m_path(std::move(path))
    , m_image(std::move(image))
    , m_temporary(std::move(temporary))
    , m_fd(fd) {}

ToneWrite::~ToneWrite() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    ::unlink(m_temporary.c_str());
}

std::error_code ToneWrite::finish() {
    if (m_fd < 0)
        return std::make_error_code(std::errc::bad_file_descriptor);
    const fs::path target = fsPath(m_path);
    const std::error_code error =
        writeImage(std::exchange(m_fd, -1), m_image, m_temporary, target, m_written);
    if (error) {
        qCWarning(lcCache).noquote()
            << "cannot write" << m_path << ":" << QString::fromStdString(error.message());
        // What stands there is no tone; left in place it would only fail the next check
        // again, or mislead whatever else reads the cache. A directory is the user's.
        std::error_code ignored;
        if (const fs::file_type type = fs::symlink_status(target, ignored).type();
            type != fs::file_type::directory && type != fs::file_type::not_found)
            fs::remove(target, ignored);
    } else {
        qCDebug(lcCache).noquote() << "wrote" << m_path;
    }
    return error;
}

namespace {

// The cache directory, made again when it went since the start: the user's own for this
// user alone, the one beside the program as it was made at start.
std::error_code remakeCacheDir(const fs::path& dir) {
    if (QDir::cleanPath(QString::fromStdU16String(dir.u16string())) == userCacheDirPath())
        return makePrivateDir(dir);
    std::error_code error;
    fs::create_directory(dir, error);
    return error;
}

} // namespace

ToneOutcome findTone(const QString& path, std::int32_t frequency, std::int32_t durationMs,
                     std::uint8_t amplitude, CheckedTones& checked) {
    if (frequencyTooHigh(frequency)) {
        // Still played when a file of this name is there, as it always was; it is never
        // written, so only the exact tone put there by hand would count, and none is.
        return {ToneOutcome::Status::TooHigh, {}, {}, {}};
    }
    return findTone(path, makeToneImage(frequency, durationMs, amplitude), checked);
}

ToneOutcome findTone(const QString& path, QByteArray image, CheckedTones& checked) {
    const fs::path file = fsPath(path);
    if (const auto id = regularFileIdentity(file); id && checked.contains(*id))
        return {ToneOutcome::Status::Present, {}, std::move(image), {}};
    if (holdsTone(path, image)) {
        if (const auto id = regularFileIdentity(file))
            checked.insert(*id);
        return {ToneOutcome::Status::Present, {}, std::move(image), {}};
    }

    ignoreFileSizeSignal();
    fs::path temporary;
    std::error_code error;
    Descriptor first = createTemporary(file, temporary, error);
    if (error == std::errc::no_such_file_or_directory) {
        // The directory went since the start. Made again, or the reason it cannot be: the
        // "not found" of the file would hide it.
        if (const std::error_code dirError = remakeCacheDir(file.parent_path())) {
            qCWarning(lcCache).noquote()
                << "cannot make the cache directory" << QString::fromStdString(file.parent_path())
                << ":" << QString::fromStdString(dirError.message());
            return {ToneOutcome::Status::DirFailed, dirError, {}, {}};
        }
        qCInfo(lcCache).noquote() << "made the cache directory again:"
                                  << QString::fromStdString(file.parent_path());
        first = createTemporary(file, temporary, error);
    }
    if (error) {
        qCWarning(lcCache).noquote() << "cannot create a temporary beside" << path << ":"
                                     << QString::fromStdString(error.message());
        return {ToneOutcome::Status::Failed, error, {}, {}};
    }
    auto write = std::make_shared<ToneWrite>(path, image, temporary.string(), first.release());
    return {ToneOutcome::Status::Pending, {}, std::move(image), std::move(write)};
}

ToneOutcome ensureToneFile(const QString& path, std::int32_t frequency, std::int32_t durationMs,
                           std::uint8_t amplitude, CheckedTones& checked) {
    ToneOutcome outcome = findTone(path, frequency, durationMs, amplitude, checked);
    if (outcome.status != ToneOutcome::Status::Pending)
        return outcome;
    const std::shared_ptr<ToneWrite> write = std::move(outcome.write);
    if (const std::error_code error = write->finish())
        return {ToneOutcome::Status::Failed, error, {}, {}};
    if (write->written())
        checked.insert(*write->written());
    outcome.status = ToneOutcome::Status::Written;
    return outcome;
}

} // namespace mirelda::signal
