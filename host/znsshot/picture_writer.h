// picture_writer.h: picture files written on a thread of their own, fed through a bounded queue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dshow.h"

namespace znsshot::host {

// The streaming thread hands a picture over and goes on: the file is written, and announced, here.
// A full queue makes the hand-over wait for the writer, so a slow disk slows the stream instead of
// filling the memory. The first failure ends the writing; later pictures are refused.
class PictureWriter {
 public:
  struct Written {
    std::string file;
    REFERENCE_TIME catchTime = 0;
    // The frame the picture was made from, as the filter saw it (start == stop: not known).
    REFERENCE_TIME frameStart = 0;
    REFERENCE_TIME frameStop = 0;
  };
  // Writes one picture (24-bit, bottom row first) to file; false with a reason in error.
  using WriteFile = std::function<bool(const BITMAP& picture, const std::string& file, std::string* error)>;
  // Called on the writer's thread after each file is complete, in the order the pictures came.
  using Announce = std::function<void(const Written& written, size_t count)>;

  PictureWriter(size_t capacity, WriteFile write, Announce announce);
  // Writes what is queued, as Finish.
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // Copies picture and queues it; waits while the queue is full. False, with nothing queued, once
  // a write failed or the writer was finished or cancelled.
  bool Queue(const BITMAP& picture, std::string file, REFERENCE_TIME catchTime, REFERENCE_TIME frameStart = 0,
             REFERENCE_TIME frameStop = 0);
  // Writes what is queued and ends the thread.
  void Finish();
  // Drops what is queued, lets the file being written complete, and ends the thread.
  void Cancel();

  // Pictures queued or written so far, growing while the writer moves: a sign of progress.
  uint64_t Progress();
  // What the writer is busy with ("writing z-3.png"), or empty when it waits for a picture.
  std::string Busy();
  // True while a picture is being announced: output to a terminal the user paused may take any time.
  bool Announcing();
  std::vector<Written> Done();
  std::string Error();

 private:
  struct Job {
    std::vector<BYTE> pixels;
    BITMAP picture{};
    Written written;
  };

  void Run();
  void End(bool dropQueued);

  const size_t m_capacity;
  const WriteFile m_write;
  const Announce m_announce;

  std::mutex m_lock;  // a leaf: no callback runs under it
  std::condition_variable m_changed;
  std::deque<Job> m_queue;
  std::string m_writing;  // the file being written
  bool m_announcing = false;
  bool m_closed = false;
  uint64_t m_progress = 0;
  std::vector<Written> m_done;
  std::string m_error;
  std::thread m_thread;  // last: started once the rest is ready
};

}  // namespace znsshot::host
