/*
 * Holds the one definition of each log category the header declares.
 */
#include "signal/Logging.h"

namespace mirelda::signal {

Q_LOGGING_CATEGORY(lcAudio, "mirelda.audio", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCache, "mirelda.cache", QtWarningMsg)

} // namespace mirelda::signal
