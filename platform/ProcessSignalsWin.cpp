#include "platform/ProcessSignals.h"

namespace mirelda::platform {

// Windows sends no signal for a write past a limit: the write fails, and that is reported.
void setUpProcessSignals() {}

} // namespace mirelda::platform
