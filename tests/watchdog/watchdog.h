// The time limit every test program puts on each of its tests.
#pragma once

// From now, the running test may take `seconds` more (the sanitizer's
// slowdown applied): for the few tests that run long on purpose.
void SetTestTimeLimit(int seconds);
