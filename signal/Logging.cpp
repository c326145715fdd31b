#include "signal/Logging.h"

Q_LOGGING_CATEGORY(lcAudio, "mirelda.audio", QtWarningMsg)
Q_LOGGING_CATEGORY(lcCache, "mirelda.cache", QtWarningMsg)
