// A scroll bar that draws itself again only when it would look different.
// A long view that grows by a few lines moves its thumb by less than a
// pixel, and a plain scroll bar repaints itself, its frame and what lies
// behind it at every such change.
#pragma once

#include <QRect>
#include <QScrollBar>
#include <optional>

namespace toolkit {

class QuietScrollBar : public QScrollBar {
 public:
  explicit QuietScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  // Holds the bar's repaint back while its range and value change
  // together, and repaints it at the end only if it then looks different:
  // a range that grows and a value that follows it to the end is no change
  // to see, though the bar passes through one.
  class Batch {
   public:
    explicit Batch(QuietScrollBar& bar);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    QuietScrollBar& bar_;
  };

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // What a paint shows of the range and the value.
  struct Look {
    QRect thumb;
    bool atStart = false;
    bool atEnd = false;
    bool operator==(const Look&) const = default;
  };
  Look CurrentLook() const;
  bool LooksAsPainted() const;

  std::optional<Look> painted_;  // none until the first paint
  int batches_ = 0;
  bool changedInBatch_ = false;
};

}  // namespace toolkit
