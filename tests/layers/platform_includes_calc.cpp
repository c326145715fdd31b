// Must not compile: the stand-ins for the toolkit know nothing of the tyre calculations.
#include "calc/Calibration.h"
