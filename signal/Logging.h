#pragma once

#include <QLoggingCategory>

namespace mirelda::signal {

// The program's log: warnings by default; QT_LOGGING_RULES="mirelda.*=true" shows the rest.
// The sound output and its library, with the library's own words for its errors.
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
// The tone cache: what was written, replaced, swept, and why a write failed.
Q_DECLARE_LOGGING_CATEGORY(lcCache)

} // namespace mirelda::signal
