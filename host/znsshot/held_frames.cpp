// held_frames.cpp: the hold as the frames go downstream, and the repeats of the held one.
#include "host/znsshot/held_frames.h"

namespace znsshot::host {

bool HeldFrames::FrameGoing(const graph::GeneratedFrame& frame, int times) {
  if (times == 0) {
    Count({frame.start, frame.stop});
    m_holding = WaitIfHeld(frame.stop);
    return true;
  }
  if (m_holding && WaitToRepeat()) {
    Count({frame.start, frame.stop});
    return true;
  }
  m_holding = false;
  return false;
}

}  // namespace znsshot::host
