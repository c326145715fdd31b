#pragma once

#include "signal/CacheRules.h"
#include "signal/ToneDirectory.h"

#include <QString>

#include <functional>
#include <memory>
#include <system_error>

namespace mirelda::signal {

// The cache directory beside the program.
QString cacheDirPath(const QString& programDir);

// Where the tone files go: a directory made and checked once, then used through its open
// handle alone; opened again only when it went, or could not be opened before.
class CachePlace {
public:
    using Opener = std::function<OpenedDirectory()>;

    CachePlace(); // nowhere: every use fails
    // `dir`, opened at once by `open`.
    CachePlace(QString dir, Opener open);

    const QString& dir() const { return m_dir; }
    // Why it cannot be used, and the level at fault; empty while it is open.
    std::error_code error() const { return m_error; }
    const QString& fault() const { return m_fault; }

    // The open directory, opened first if it is not; null when it cannot be.
    ToneDirectory* directory();
    // Opens it again, as after it went: made anew and checked. Null when it cannot be.
    ToneDirectory* reopen();

private:
    QString m_dir;
    Opener m_open;
    std::unique_ptr<ToneDirectory> m_directory;
    QString m_fault;
    std::error_code m_error;
};

// Beside the program (`programDir`/Sound) when it can be used there: made if missing, this
// user's alone. Otherwise `userCacheDir`, made with its missing parents for this user alone;
// its last levels (userCacheLevels(), "mirelda/Sound") are the program's own and must be the
// user's. An empty `programDir` goes straight to `userCacheDir`, as for a program installed for
// every account.
CachePlace chooseCacheDir(const QString& programDir, const SystemPath& userCacheDir);

} // namespace mirelda::signal
