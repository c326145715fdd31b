// Must not compile: the calculations know nothing of the windows.
#include "ui/Style.h"
