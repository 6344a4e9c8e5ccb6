#pragma once
#include <cmath>

namespace vestrel {

// The C library's single-precision atan2f, atanf, acosf, asinf and tanf round
// some arguments differently on x86-64 and on arm64 (each within an ulp). Their
// double versions agree, so these take the float through double and round it
// once: the same bits on every machine, as the camera and the pose maths need
// for a run to repeat on a phone.
namespace PortableMath {
inline float Atan2(float y, float x) { return static_cast<float>(std::atan2(double(y), double(x))); }
inline float Atan(float x) { return static_cast<float>(std::atan(double(x))); }
inline float Acos(float x) { return static_cast<float>(std::acos(double(x))); }
inline float Asin(float x) { return static_cast<float>(std::asin(double(x))); }
inline float Tan(float x) { return static_cast<float>(std::tan(double(x))); }
}  // namespace PortableMath

}  // namespace vestrel
