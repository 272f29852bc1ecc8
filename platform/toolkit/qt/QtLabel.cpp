#include <QLabel>

#include "toolkit/TLabel.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/Text.h"

namespace toolkit {
namespace {

QLabel& LabelOf(const TControl& control) { return static_cast<QLabel&>(*control.Impl().widget); }

}  // namespace

TLabel::TLabel(TForm* owner) : TControl(owner, std::make_unique<ControlImpl>(new QLabel)) {
  LabelOf(*this).setFocusPolicy(Qt::NoFocus);
  // A label shows its text as it is, never as markup.
  LabelOf(*this).setTextFormat(Qt::PlainText);
}

std::string TLabel::Caption() const { return TextFromQString(LabelOf(*this).text()); }

void TLabel::SetCaption(const std::string& caption) {
  LabelOf(*this).setText(TextToQString(caption));
  FitText();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  FitText();
}

}  // namespace toolkit

namespace toolkit {

void TLabel::FontChanged() { FitText(); }
// A size given to an auto-sized label, as the stored form does before or
// after its caption, gives way to the size of its text.
void TLabel::BoundsChanged() { FitText(); }

void TLabel::FitText() {
  if (autoSize_) LabelOf(*this).adjustSize();
}

}  // namespace toolkit
