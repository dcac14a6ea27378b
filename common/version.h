// The release of both programs, set once by the build from the project's version, so that
// --version, the package and the man pages never disagree.
#pragma once

#ifndef RAFFLE_VERSION
#define RAFFLE_VERSION "0.0.0"  // a build outside CMake
#endif
#ifndef RAFFLE_SHORT_VERSION
#define RAFFLE_SHORT_VERSION "0.0"
#endif

constexpr const char* kReleaseVersion = RAFFLE_VERSION;
// Major and minor alone, as the door's title screen shows it ("v1.0").
constexpr const char* kShortVersion = RAFFLE_SHORT_VERSION;
