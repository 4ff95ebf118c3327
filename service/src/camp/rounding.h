#pragma once

#include <cmath>

namespace camp {

// Rates and prices travel with two decimals.
inline double round2(double value) { return std::round(value * 100) / 100; }

}  // namespace camp
