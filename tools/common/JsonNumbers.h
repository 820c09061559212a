#pragma once
// Numbers in generated JSON are rounded to a fixed number of decimals so the files stay small
// and diff well; the rounding is plain arithmetic, so the bytes repeat run after run.
#include <cmath>

namespace tools {

// x rounded to the given number of decimals (default: millimetres for metre values).
inline double Round(double x, int decimals = 3) {
    double scale = std::pow(10.0, decimals);
    double r = std::nearbyint(x * scale) / scale;
    return r == 0.0 ? 0.0 : r;  // no "-0.0" in the files
}

}  // namespace tools
