#pragma once

namespace mirelda::platform {

// Sets how the process takes the signals the operating system may send it for what the
// program does. Once, at the start of main(), before any thread is started.
void setUpProcessSignals();

} // namespace mirelda::platform
