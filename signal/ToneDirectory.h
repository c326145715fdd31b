#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace mirelda::signal {

// Tells one file from another, and a file from what it was: any write, truncation or
// replacement changes one of these.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t changeSec = 0;
    std::int64_t changeNsec = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A tone file on its way: its temporary is open beside the name and locked while this object
// holds it, so no sweep, of this program or another copy of it, takes it away. The slow part
// may run on any thread. Dropped unfinished, it leaves nothing behind.
class ToneWrite {
public:
    virtual ~ToneWrite() = default;
    // Writes, syncs and renames the file into place, checking every step. On failure neither
    // the temporary nor what stood at the name is left (a directory stays: it is the user's).
    // Once only.
    virtual std::error_code finish() = 0;
    // The file's identity once finished without error.
    virtual std::optional<FileIdentity> written() const = 0;
};

// The cache directory, open: every file in it is looked at, written and swept by its name in
// this one directory, never through a path, so the directory moved, or a link put in its
// place, after it was checked changes nothing. The only part of the program that speaks to
// the operating system's files; each system has its own (ToneDirectoryPosix.cpp, ...).
class ToneDirectory {
public:
    virtual ~ToneDirectory() = default;

    // Where it is, for messages and the log.
    virtual const QString& path() const = 0;
    // The identity of `name` when it is a regular file whose bytes are exactly `image`. Opens
    // nothing but a regular file (no link is followed), never blocks, and reads nothing when
    // the size differs.
    virtual std::optional<FileIdentity> matching(const QString& name,
                                                 const QByteArray& image) const = 0;
    // The identity of the regular file `name`; nothing for anything else, a link included.
    virtual std::optional<FileIdentity> identity(const QString& name) const = 0;
    // Creates and locks the temporary that will become `name`, so the quick failures (no
    // permission, no space for a name) are known at once; else the reason.
    virtual std::unique_ptr<ToneWrite> beginWrite(const QString& name, const QByteArray& image,
                                                  std::error_code& error) = 0;
    // Whether the directory itself was removed since it was opened: nothing can be made in it.
    virtual bool gone() const = 0;
    // Removes the temporaries (named as isTemporaryName in CacheRules.h) that no writer holds and
    // that are older than `minAge`: a writer that was killed, in any process on any machine sharing
    // the directory. Returns how many went.
    virtual int sweep(std::chrono::seconds minAge) = 0;
};

// A directory opened for the cache, or the level that stood in the way and why.
struct OpenedDirectory {
    std::unique_ptr<ToneDirectory> directory;
    QString fault; // the level at fault, when there is no directory
    std::error_code error;

    // No directory: `level` stood in the way for `error`.
    static OpenedDirectory refused(QString level, std::error_code error) {
        return {nullptr, std::move(level), error};
    }
};

// A path as the system takes it, and as it is shown. On POSIX a path is bytes in no set
// encoding: one from the environment that is not UTF-8 (a home named in Latin-1 under a UTF-8
// locale) decodes to U+FFFD and, encoded again, names another directory. So such a path is
// kept as its bytes, opened through them, and its text is for showing only.
class SystemPath {
public:
    SystemPath() = default;
    // A path given as text, as Qt gives file names.
    SystemPath(const QString& path) // not explicit: taken wherever a path as text is
        : m_text(path)
#ifndef Q_OS_WIN
        , m_bytes(QFile::encodeName(path))
#endif
    {
    }
#ifndef Q_OS_WIN
    static SystemPath fromBytes(const QByteArray& bytes) {
        SystemPath path;
        path.m_text = QFile::decodeName(bytes);
        path.m_bytes = bytes;
        return path;
    }
    const QByteArray& bytes() const {
        return m_bytes;
    }
#endif
    const QString& text() const {
        return m_text;
    }

private:
    QString m_text;
#ifndef Q_OS_WIN
    QByteArray m_bytes;
#endif
};

// The user's own tone directory on this system: below $XDG_CACHE_HOME (else ~/.cache, the
// home from the password database where HOME is no absolute path), or on Windows below
// %LOCALAPPDATA% (else ~/AppData/Local); the levels below the base are userCacheLevels().
SystemPath userCacheDirPath();

// Opens `dir`, made with any missing level for this user alone. The levels made here and the
// last `ownLevels` (the program's own, "mirelda/Sound" or "Sound") must be directories, not
// links, of this user's that nobody else may write to, and this user may; the levels above
// are the user's setting and taken as they are.
OpenedDirectory openPrivateDirectory(const SystemPath& dir, int ownLevels);

} // namespace mirelda::signal
