#pragma once

// The style now lives beside both windows' code; this header only keeps the benchmark
// programs building until they include ui/Style.h themselves.
#include "ui/Style.h"
