#pragma once
// The exit status the command-line programs end with.

namespace velmora {

constexpr int kSuccess = 0;
constexpr int kFailure = 1; // a file could not be read, converted, or is not as asked
constexpr int kUsage = 2;   // the command line itself is wrong
// Added to the number of the signal that stopped an export (130 for Ctrl+C).
constexpr int kStoppedBySignal = 128;

} // namespace velmora
