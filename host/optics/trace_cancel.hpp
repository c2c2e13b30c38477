// Stopping a face-up trace before its end. A trace given a cancel flag
// (FaceUpSettings::cancel, LightRequest::cancel) reads it before each row it
// hands to a thread; once the flag is raised, the rows not yet begun are
// skipped and the trace returns within a row's time. Its figures and
// pictures are then incomplete: the caller that raised the flag drops them.
//
// Every row traced, in any trace of the process, is counted, so that a
// caller (and a test) can tell that a trace has stopped.
#pragma once

#include <atomic>

namespace cutting::host::optics {

using TraceCancel = std::atomic<bool>;

// True when the flag is given and raised.
inline bool Cancelled(const TraceCancel* cancel) { return cancel != nullptr && cancel->load(std::memory_order_relaxed); }

// Rows traced so far by every trace of this process.
long long RowsTraced();

}  // namespace cutting::host::optics
