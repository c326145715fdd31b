// Must not compile: the tone knows nothing of the tyre calculations.
#include "calc/Tyre.h"
