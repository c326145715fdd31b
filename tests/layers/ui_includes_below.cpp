// Must compile: the windows use every layer beneath them.
#include "calc/Calibration.h"
#include "platform/WavePlayer.h"
#include "signal/ToneSynth.h"
#include "ui/main/UnitMain.h"
