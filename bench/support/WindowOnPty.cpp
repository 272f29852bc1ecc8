#include "support/WindowOnPty.h"

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <stdexcept>

namespace kv36::bench {
namespace {

constexpr std::uint64_t kColumns = 32;
constexpr std::uint64_t kMargin = 2;
constexpr std::uint16_t kBannerLines = 2;  // the banner and the line filling
constexpr std::uint64_t kPollBytes = 256;
// The window clears its view once it holds more lines than this.
constexpr std::uint16_t kLineLimit = 65000;

}  // namespace

WindowOnPty::WindowOnPty() {
  form_ = toolkit::CreateForm<TKV36f1>(comm_);
  form_->Timer1->SetEnabled(false);
  inspect_ = std::make_unique<TKV36f1Inspector>(*form_);
  form_->Show();
  Settle();
}

WindowOnPty::~WindowOnPty() = default;

void WindowOnPty::Settle() {
  // Two turns: a change to the view is taken in on the next turn of the
  // loop, and the repaint it asks for is posted for the turn after.
  QApplication::processEvents();
  QApplication::processEvents();
}

std::uint64_t WindowOnPty::BytesShown() const {
  const std::uint64_t fullLines = inspect_->LineCount() - kBannerLines;
  return fullLines * kColumns + (inspect_->PendingLine().size() - kMargin);
}

void WindowOnPty::FillTo(std::uint16_t lines) {
  if (lines > kLineLimit) throw std::runtime_error("FillTo: the view clears itself before that size");
  if (lines < inspect_->LineCount()) throw std::runtime_error("FillTo: the view already holds more lines");
  if (lines == inspect_->LineCount()) return;
  // A line is counted once it is full and a further byte has come; the
  // view holds `lines` lines when the line filling is full.
  const std::uint64_t target = (lines - 1ull) * kColumns;
  while (BytesShown() < target) {
    const std::uint64_t before = BytesShown();
    const std::uint64_t chunk = std::min(kPollBytes, target - before);
    line_.Send(std::string(chunk, 'x'));
    for (int tries = 0; BytesShown() < before + chunk; ++tries) {
      if (tries == 1000) throw std::runtime_error("FillTo: the bytes sent did not reach the view");
      if (tries > 0) ::usleep(100);
      inspect_->CheckForData();
      if (!Fault().empty()) throw std::runtime_error("FillTo: " + Fault());
    }
    Settle();
  }
  if (inspect_->LineCount() != lines) throw std::runtime_error("FillTo: the view did not reach its size");
}

std::string WindowOnPty::Fault() const {
  if (!boxes_.Texts().empty()) return "the window showed: " + boxes_.Summary();
  if (inspect_->PortState() != PortOpenBothWays) return "the window's port is not open";
  return {};
}

}  // namespace kv36::bench
