// Must not compile: the calculations know nothing of the tone.
#include "signal/ToneSynth.h"
