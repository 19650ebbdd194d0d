#include "platform/stop_signals.h"

#include <csignal>

namespace velmora {

namespace {

// Written by the handler, which may run on another thread (Windows) or interrupt this one.
volatile std::sig_atomic_t gHeld = 0;
volatile std::sig_atomic_t gArrived = 0;

extern "C" void OnStopSignal(int signal) {
  if (gHeld) {
    gArrived = signal;
    return;
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

} // namespace

void CatchStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#ifdef SIGHUP
  std::signal(SIGHUP, OnStopSignal);
#endif
#ifdef SIGXFSZ
  std::signal(SIGXFSZ, SIG_IGN);
#endif
}

TStopSignalsHeld::TStopSignalsHeld() {
  gHeld = gHeld + 1;
}

TStopSignalsHeld::~TStopSignalsHeld() {
  gHeld = gHeld - 1;
}

int StopSignal() {
  return gArrived;
}

int TakeStopSignal() {
  const int signal = gArrived;
  gArrived = 0;
  return signal;
}

} // namespace velmora
