#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace mirelda::signal {

// What every copy of Mirelda, on every system, agrees on about the tone cache: the names it
// finds tones by, where the user's cache lies below its base, and what a temporary is called.
// Any copy sweeps any other's temporaries in a directory they share, so these are facts, not
// details of one file layer; ToneDirectoryPosix.cpp, ToneDirectoryWin.cpp and CachePlace.cpp
// take them from here.

// The tone directory's name: beside the program, and the last level of the user's cache.
QString toneDirName();
// The name of a frequency's tone file in the cache directory.
QString toneFileName(std::int32_t frequency);

// The systems whose conventions name the user's cache.
enum class CacheSystem { Posix, Windows };
#ifdef Q_OS_WIN
inline constexpr CacheSystem kThisSystem = CacheSystem::Windows;
#else
inline constexpr CacheSystem kThisSystem = CacheSystem::Posix;
#endif

// The levels below the user's cache base that are the program's own ("mirelda/Sound"):
// lower case as XDG's cache goes, named as the program as Windows' local application data
// goes ("Mirelda/Sound").
QStringList userCacheLevels(CacheSystem system = kThisSystem);
// The user's tone directory below `base`, the system's cache of the user's own.
QString userCacheDir(const QString& base, CacheSystem system = kThisSystem);

// How many fresh names one write tries before it gives up: another copy's file, or a
// sweep's, may stand at a name.
inline constexpr int kTemporaryNameAttempts = 100;
// The temporary that will become `name`: ".<name>.<pid>-<n>.tmp", `n` telling a process's
// writes apart.
QString temporaryName(const QString& name, std::int64_t pid, unsigned n);
// Whether the directory entry `entry` is named as a temporary of a tone file of any copy.
bool isTemporaryName(const QString& entry);
// A wildcard for a system's directory search that every temporary's name matches: a first
// cut only, each hit is then asked isTemporaryName.
QString temporaryWildcard();

// The names one write tries in turn: this process's, numbered by a count that every write
// in it shares, kTemporaryNameAttempts of them.
class TemporaryNames {
public:
    explicit TemporaryNames(const QString& name);
    // The next name to try; nothing when the attempts are spent.
    std::optional<QString> next();

private:
    QString m_name;
    std::int64_t m_pid;
    int m_left = kTemporaryNameAttempts;
};

} // namespace mirelda::signal
