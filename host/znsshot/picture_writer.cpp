// picture_writer.cpp: the writer's thread and its queue.
#include "host/znsshot/picture_writer.h"

#include <cstring>

namespace znsshot::host {

PictureWriter::PictureWriter(size_t capacity, WriteFile write, Announce announce)
    : m_capacity(capacity > 0 ? capacity : 1),
      m_write(std::move(write)),
      m_announce(std::move(announce)),
      m_thread(&PictureWriter::Run, this) {}

PictureWriter::~PictureWriter() {
  Finish();
}

bool PictureWriter::Queue(const BITMAP& picture, std::string file, REFERENCE_TIME catchTime,
                          REFERENCE_TIME frameStart, REFERENCE_TIME frameStop) {
  // The copy is made before the wait: the picture is the caller's only during its call.
  Job job;
  const size_t bytes = static_cast<size_t>(picture.bmWidthBytes) * static_cast<size_t>(picture.bmHeight);
  job.pixels.resize(bytes);
  if (bytes > 0) std::memcpy(job.pixels.data(), picture.bmBits, bytes);
  job.picture = picture;
  job.picture.bmBits = job.pixels.data();
  job.written = {std::move(file), catchTime, frameStart, frameStop};

  std::unique_lock lock(m_lock);
  m_changed.wait(lock, [this] { return m_closed || !m_error.empty() || m_queue.size() < m_capacity; });
  if (m_closed || !m_error.empty()) return false;
  m_queue.push_back(std::move(job));
  ++m_progress;
  m_changed.notify_all();
  return true;
}

void PictureWriter::Finish() {
  End(false);
}

void PictureWriter::Cancel() {
  End(true);
}

void PictureWriter::End(bool dropQueued) {
  {
    std::lock_guard lock(m_lock);
    m_closed = true;
    if (dropQueued) m_queue.clear();
    m_changed.notify_all();
  }
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

void PictureWriter::Run() {
  std::unique_lock lock(m_lock);
  for (;;) {
    m_changed.wait(lock, [this] { return m_closed || !m_queue.empty(); });
    if (m_queue.empty() || !m_error.empty()) return;
    Job job = std::move(m_queue.front());
    m_queue.pop_front();
    m_writing = job.written.file;
    m_changed.notify_all();  // room in the queue
    lock.unlock();

    std::string error;
    const bool written = m_write(job.picture, job.written.file, &error);
    lock.lock();
    m_writing.clear();
    ++m_progress;
    if (!written) {
      m_error = error.empty() ? "cannot write " + job.written.file : error;
      m_queue.clear();
      m_changed.notify_all();
      return;
    }
    m_done.push_back(job.written);
    const size_t count = m_done.size();
    m_announcing = true;
    lock.unlock();
    if (m_announce) m_announce(job.written, count);
    lock.lock();
    m_announcing = false;
  }
}

uint64_t PictureWriter::Progress() {
  std::lock_guard lock(m_lock);
  return m_progress;
}

std::string PictureWriter::Busy() {
  std::lock_guard lock(m_lock);
  return m_writing.empty() ? std::string() : "writing " + m_writing;
}

bool PictureWriter::Announcing() {
  std::lock_guard lock(m_lock);
  return m_announcing;
}

std::vector<PictureWriter::Written> PictureWriter::Done() {
  std::lock_guard lock(m_lock);
  return m_done;
}

std::string PictureWriter::Error() {
  std::lock_guard lock(m_lock);
  return m_error;
}

}  // namespace znsshot::host
