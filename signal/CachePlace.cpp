/*
 * Chooses the directory for the tone files and keeps it open. chooseCacheDir tries the folder
 * beside the program and, if that cannot be opened, returns a CachePlace for the user's cache,
 * whose own error the caller must still check. A CachePlace carries its opener, which runs at
 * construction, in reopen(), and in directory() while nothing is open.
 */
#include "signal/CachePlace.h"

#include "signal/Logging.h"
#include "signal/Messages.h"

#include <QDir>

#include <utility>

namespace mirelda::signal {

namespace {

constexpr int kOwnLevelsBeside = 1; // toneDirName() alone: the folder above is the user's

} // namespace

QString cacheDirPath(const QString& programDir) {
    return QDir(programDir).filePath(toneDirName());
}

CachePlace::CachePlace()
    : m_error(std::make_error_code(std::errc::no_such_file_or_directory)) {}

CachePlace::CachePlace(QString dir, Opener open)
    : m_dir(std::move(dir))
    , m_open(std::move(open)) {
    reopen();
}

ToneDirectory* CachePlace::directory() {
    return m_directory ? m_directory.get() : reopen();
}

ToneDirectory* CachePlace::reopen() {
    // The old handle goes before the opener runs, so a failed reopening leaves no directory, and
    // pointers handed out earlier are dead from here on.
    m_directory.reset();
    if (!m_open)
        return nullptr;
    OpenedDirectory opened = m_open();
    m_directory = std::move(opened.directory);
    m_fault = m_directory ? QString() : std::move(opened.fault);
    m_error = m_directory ? std::error_code() : opened.error;
    // No directory must mean an error: chooseCacheDir takes a place without one as usable.
    if (!m_directory && !m_error)
        m_error = make_error_code(FileFault::Unexpected);
    return m_directory.get();
}

CachePlace chooseCacheDir(const QString& programDir, const SystemPath& userCacheDir) {
    if (!programDir.isEmpty()) {
        const QString beside = cacheDirPath(programDir);
        CachePlace place(beside,
                         [beside] { return openPrivateDirectory(beside, kOwnLevelsBeside); });
        if (!place.error())
            return place;
        qCInfo(lcCache).noquote() << "the tones go to the user's cache, not beside the program:"
                                  << place.fault() << ":"
                                  << QString::fromStdString(place.error().message());
    }
    const auto ownLevels = int(userCacheLevels().size());
    return {userCacheDir.text(),
            [userCacheDir, ownLevels] { return openPrivateDirectory(userCacheDir, ownLevels); }};
}

} // namespace mirelda::signal
