#ifndef VOICE_PI_H
#define VOICE_PI_H

namespace dstar {

// The codec's one value of pi (M_PI is not standard C++).
constexpr double PI = 3.14159265358979323846;

} // namespace dstar

#endif
