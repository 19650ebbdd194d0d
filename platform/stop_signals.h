#pragma once
// The signals that ask a program to stop (Ctrl+C, a terminal closing, a shutdown). They act
// at once, as by default, except while a file is written: then they are held, so that the
// writing loop can end as a cancel does and leave no half-written file behind.

namespace velmora {

// Installs the handlers for SIGINT and SIGTERM (and SIGHUP where there is one). A file
// larger than the process may write then fails its write instead of ending the process
// (SIGXFSZ is ignored where there is one).
void CatchStopSignals();

// While an object lives, stop signals are held and StopSignal() tells of them.
class TStopSignalsHeld {
public:
  TStopSignalsHeld();
  TStopSignalsHeld(const TStopSignalsHeld&) = delete;
  TStopSignalsHeld& operator=(const TStopSignalsHeld&) = delete;
  ~TStopSignalsHeld();
};

// The stop signal that arrived while held, or 0.
int StopSignal();
// StopSignal(), after which none is pending any more.
int TakeStopSignal();

} // namespace velmora
