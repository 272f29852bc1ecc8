#include <QApplication>

#include "toolkit/TApplication.h"
#include "toolkit/qt/CursorBlink.h"
#include "toolkit/qt/StopSignals.h"
#include "toolkit/qt/Text.h"

namespace toolkit {

TApplication* Application = nullptr;

struct TApplication::Impl {
  Impl(int& argc, char** argv) : app(argc, argv) {}
  QApplication app;
  // Ten seconds, as desktops commonly have it.
  CursorBlinkTimeout blink{std::chrono::seconds(10)};
};

TApplication::TApplication(int& argc, char** argv) : impl_(std::make_unique<Impl>(argc, argv)) {
  Application = this;
  // Handled from the event loop, so a signal that comes while the main form
  // is being created closes it once the loop runs.
  CloseOnStopSignals([this] {
    if (!forms_.empty()) forms_.front()->Close();
  });
}

TApplication::~TApplication() {
  forms_.clear();
  Application = nullptr;
}

void TApplication::Initialize() {}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QApplication::setApplicationName(TextToQString(title));
}

void TApplication::Run() {
  if (forms_.empty()) return;
  forms_.front()->Show();
  // The loop ends once the last window has closed.
  QApplication::exec();
}

void TApplication::ProcessMessages() { QApplication::processEvents(); }

}  // namespace toolkit
