#ifndef QELT_PROGRESS_H
#define QELT_PROGRESS_H

// How a reader or writer tells its caller how far a long run has got.
//
// A plain function and the caller's context rather than a std::function, so
// the options that carry it stay usable across a plug-in boundary. `report`
// may be null (the default): then nothing is reported. It is called on the
// thread that does the work (the STEP reader reads on a thread of its own
// while its Read waits) and never after that call has returned, with a stage
// name that lives as long as the call ("reading", "transferring", "meshing",
// "filling the model", "writing") and the fraction of that stage done, in
// [0, 1], or a negative number when the stage cannot tell. A stage may be
// reported several times with a growing fraction. The callback must not throw.
struct QELTProgress {
  void (*report)(void* context, const char* stage, double fraction) = nullptr;
  void* context = nullptr;

  void Report(const char* stage, double fraction = -1.0) const {
    if (report != nullptr) {
      report(context, stage, fraction);
    }
  }
};

#endif  // QELT_PROGRESS_H
