#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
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

// True when `path` is a regular file of exactly the size and header of a tone of
// `durationMs`. Never opens anything but a regular file, never blocks and reads no more
// than the header.
bool holdsCompleteTone(const QString& path, std::int32_t durationMs);

// Writes `image` to `path` through a temporary file beside it: every step is checked
// (each write, the sync to the disk, the size on disk, the rename), and on any failure
// neither the file nor the temporary is left. Replaces whatever stands at `path` except a
// directory. Empty on success, else the operating system's reason.
std::error_code writeToneFile(const QString& path, const QByteArray& image);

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

// What became of the request for a tone file.
struct ToneOutcome {
    enum class Status {
        Present, // a complete tone file was there already
        Written, // written now, complete
        TooHigh, // the sample rate cannot carry the frequency; nothing written
        Failed,  // could not be written; `error` says why
    };
    Status status = Status::Failed;
    std::error_code error;

    bool playable() const { return status == Status::Present || status == Status::Written; }
};

// Makes sure `path` holds the complete tone of `frequency`: a complete file is left as it
// is; anything else in its place (nothing, a damaged or foreign file, a FIFO, a device or
// a link) is replaced by a freshly written tone.
// `checked` remembers what was found complete.
ToneOutcome ensureToneFile(const QString& path, std::int32_t frequency, std::int32_t durationMs,
                           std::uint8_t amplitude, CheckedTones& checked);

} // namespace mirelda::signal
