// Watches for message boxes while it exists, as a user at the screen would:
// it reads each box, answers it with OK after a delay, and notes how many
// were on screen at once. It works inside the boxes' own nested loops, so
// code under test runs exactly as it does for a user.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

class MessageBoxes {
 public:
  // Each box is answered once it has been on screen for at least answerAfter.
  explicit MessageBoxes(std::chrono::milliseconds answerAfter = std::chrono::milliseconds(0));
  ~MessageBoxes();
  MessageBoxes(const MessageBoxes&) = delete;
  MessageBoxes& operator=(const MessageBoxes&) = delete;

  // The texts (UTF-8) of the boxes seen so far, in the order they appeared.
  const std::vector<std::string>& Texts() const { return texts_; }
  std::string Title(size_t index) const { return titles_.at(index); }
  // The most boxes that were on screen at the same time.
  int MostAtOnce() const { return mostAtOnce_; }
  void Clear() { texts_.clear(); titles_.clear(); }
  // From now on, boxes are answered only after this long on screen.
  void AnswerAfter(std::chrono::milliseconds delay) { answerAfter_ = delay; }

  // Reads and answers the boxes on screen now; the backend's watcher calls
  // it every millisecond or so.
  void Look();

 private:
  struct Watcher;  // the backend's timer and what it knows of each box

  std::chrono::milliseconds answerAfter_;
  std::vector<std::string> texts_;
  std::vector<std::string> titles_;
  int mostAtOnce_ = 0;
  std::unique_ptr<Watcher> watcher_;
};

// Runs the event loop for a while (timers fire, boxes are answered).
void RunEventsFor(std::chrono::milliseconds duration);
