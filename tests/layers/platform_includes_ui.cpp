// Must not compile: the stand-ins for the toolkit know nothing of the windows.
#include "ui/main/UnitMain.h"
