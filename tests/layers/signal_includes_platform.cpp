// Must not compile: the tone knows nothing of the player built on it.
#include "platform/WavePlayer.h"
