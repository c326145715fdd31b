#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace mirelda::signal {

// The cache directory beside the program and the tone file of a frequency in it.
QString cacheDirPath(const QString& programDir);
QString toneFilePath(const QString& programDir, std::int32_t frequency);
// The tone file of a frequency in the cache directory `cacheDir`.
QString toneFileIn(const QString& cacheDir, std::int32_t frequency);

// The user's own cache directory for tones: $XDG_CACHE_HOME/mirelda/Sound, or
// ~/.cache/mirelda/Sound where that variable is unset or not an absolute path.
QString userCacheDirPath();

// Where the tone files go, and whether they can.
struct CacheDirChoice {
    QString dir;           // the directory to use, or when none can be used the one tried last
    std::error_code error; // empty when `dir` can be used
};

// Beside the program (`programDir`/Sound) when that directory is there and writable or can
// be made; otherwise `userCacheDir`, made with its missing parents for this user alone
// (mode 0700). An empty `programDir` goes straight to `userCacheDir`, as for a program
// installed for every account.
CacheDirChoice chooseCacheDir(const QString& programDir, const QString& userCacheDir);

// The highest frequency the sample rate can carry (SampleRate × 0.6).
bool frequencyTooHigh(std::int32_t frequency);

// Creates the cache directory unless a directory of that name is there; else the reason.
std::error_code ensureCacheDir(const QString& programDir);

// True when `path` is a regular file whose bytes are exactly `image`. Never opens anything
// but a regular file, never blocks, and reads nothing when the size differs.
bool holdsTone(const QString& path, const QByteArray& image);

// Writes `image` to `path` through a temporary file beside it: every step is checked
// (each write, the sync to the disk, the size on disk, the rename), and on any failure
// neither the file nor the temporary is left. Replaces whatever stands at `path` except a
// directory. Empty on success, else the operating system's reason.
std::error_code writeToneFile(const QString& path, const QByteArray& image);

// A file-size limit must end in a failed write (EFBIG), not in the signal that would end
// the process. Called before the first write and before the sound library is loaded.
void ignoreFileSizeSignal();

// Removes the temporaries a writer left in `dir` (".24.wav.<pid>-<n>.tmp") when the process
// that wrote them is gone or they are older than `maxAgeSeconds`; never those of this
// process, whose writes are in its own hands. Returns how many went.
int sweepTemporaries(const QString& dir, int maxAgeSeconds = 60);

// Files this run has found or written complete, by identity (device, inode, size, change
// time). Any write, truncation or replacement changes one of them, so a file that still
// matches needs no second look: a later start costs one stat, as it always did.
class CheckedTones {
public:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t changeSec = 0;
        std::int64_t changeNsec = 0;
        friend bool operator==(const Identity&, const Identity&) = default;
    };

    bool contains(const Identity& id) const;
    void insert(const Identity& id);

private:
    std::vector<Identity> m_ids; // one per frequency played, a handful at most
};

// A tone file about to be written: its temporary is open beside it already, so the quick
// failures (no permission, no directory) are known at once; the slow part, writing and
// syncing, may run on any thread. What is never finished leaves no temporary behind.
class ToneWrite {
public:
    ToneWrite(QString path, QByteArray image, std::string temporary, int fd);
    ~ToneWrite();
    ToneWrite(const ToneWrite&) = delete;
    ToneWrite& operator=(const ToneWrite&) = delete;

    const QString& path() const { return m_path; }
    // Writes, syncs and renames; on failure removes the temporary and whatever that is no
    // tone stands at the path (a directory stays, it is the user's). Once only.
    std::error_code finish();
    // The file's identity once finished without error.
    const std::optional<CheckedTones::Identity>& written() const { return m_written; }

private:
    QString m_path;
    QByteArray m_image;
    std::string m_temporary;
    int m_fd;
    std::optional<CheckedTones::Identity> m_written;
};

// What became of the request for a tone.
struct ToneOutcome {
    enum class Status {
        Present,   // the exact tone was there already
        Pending,   // not there; `write` holds the open temporary to finish
        Written,   // written now, complete (ensureToneFile only)
        TooHigh,   // the sample rate cannot carry the frequency; nothing written
        Failed,    // could not be written; `error` says why
        DirFailed, // the cache directory was gone and cannot be made; `error` says why
    };
    Status status = Status::Failed;
    std::error_code error;
    QByteArray image; // the tone, when it can be played
    std::shared_ptr<ToneWrite> write;

    bool playable() const {
        return status == Status::Present || status == Status::Pending || status == Status::Written;
    }
};

// Looks for the tone of `frequency` at `path` and hands back its image. Only the exact
// bytes this program writes for that frequency, duration and level count; anything else in
// its place (nothing, another tone, a damaged or foreign file, a FIFO, a device or a link)
// is to be replaced: the outcome is Pending with the temporary open. A missing cache
// directory is made again first. `checked` remembers what was found complete.
ToneOutcome findTone(const QString& path, std::int32_t frequency, std::int32_t durationMs,
                     std::uint8_t amplitude, CheckedTones& checked);
// The same for a tone already made: `image` is what has to stand at `path`.
ToneOutcome findTone(const QString& path, QByteArray image, CheckedTones& checked);

// findTone, and a pending write finished at once, on the calling thread.
ToneOutcome ensureToneFile(const QString& path, std::int32_t frequency, std::int32_t durationMs,
                           std::uint8_t amplitude, CheckedTones& checked);

} // namespace mirelda::signal
