// snapshot_request_lines.h: the log lines of the classic snapshot requests, a table a method, so
// the three methods share one body and each keeps its own wording.
#pragma once

// The log lines of one request method; NULL where the method has none.
struct SnapShotRequestLines {
  const char* bufferTime;
  const char* noFrame;
  const char* rcSize;
  const char* bmpSize;
  const char* requestSize;
  const char* isYuy2;
  const char* sizeImage;
  const char* srcDst;
};

inline constexpr SnapShotRequestLines kSnapShotLines = {
    nullptr,
    nullptr,
    "[ZNSShot][SnapShot] m_lRcRight:(%d), m_lRcBottom:(%d)",
    "[ZNSShot][SnapShot] m_bmpHeader.biWidth:(%d), m_bmpHeader.biHeight:(%d)",
    "[ZNSShot][SnapShot] lWidth:(%d), lHeight:(%d)",
    "[ZNSShot][SnapShot] the buffer is YUY2",
    nullptr,
    nullptr,
};

inline constexpr SnapShotRequestLines kSnapShot2Lines = {
    "[ZNSShot][SnapShot2] Buffer time : %u \n",
    "[ZNSShot][SnapShot2] m_pByte == NULL . \n",
    "[ZNSShot][SnapShot2] m_lRcRight:(%d), m_lRcBottom:(%d)",
    "[ZNSShot][SnapShot2] m_bmpHeader.biWidth:(%d), m_bmpHeader.biHeight:(%d)",
    "[ZNSShot][SnapShot2] lWidth:(%d), lHeight:(%d)",
    "[ZNSShot][SnapShot2] the buffer is YUY2",
    "[ZNSShot][SnapShot2] biSizeImage = %d biHeight = %d biWidth = %d \n",
    "[ZNSShot][SnapShot2] Src=0X%08X, Dst=0X%08X \n",
};

inline constexpr SnapShotRequestLines kSnapShot3Lines = {
    "[VIduz] Snapshot() Buffer time : %u \n",
    "[VIduz] Snapshot() m_pByte == NULL . \n",
    "[VIDUZ]m_lRcRight:(%d), m_lRcBottom:(%d)",
    "[VIDUZ]m_bmpHeader.biWidth:(%d), m_bmpHeader.biHeight:(%d)",
    "[VIDUZ]lWidth:(%d), lHeight:(%d)",
    "[VIDUZ] the buffer is YUY2",
    "[VIDUZ] biSizeImage = %d biHeight = %d biWidth = %d \n",
    "Src=0X%08X, Dst=0X%08X \n",
};
