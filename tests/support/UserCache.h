#pragma once

#include <QString>

// Where the program looks for the user's own cache on this system: the variable that names
// its base, and the program's levels below it.
#ifdef Q_OS_WIN
inline constexpr char kUserCacheVariable[] = "LOCALAPPDATA";
inline const QString kUserSoundLevels = QStringLiteral("Mirelda/Sound");
#else
inline constexpr char kUserCacheVariable[] = "XDG_CACHE_HOME";
inline const QString kUserSoundLevels = QStringLiteral("mirelda/Sound");
#endif
