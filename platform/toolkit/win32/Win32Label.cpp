#include "toolkit/TLabel.h"
#include "toolkit/win32/ChildWindow.h"
#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/Dpi.h"
#include "toolkit/win32/Fonts.h"
#include "toolkit/win32/FormScaling.h"
#include "toolkit/win32/Text.h"

namespace toolkit {
namespace {

struct LabelImpl : ControlImpl {
  explicit LabelImpl(TForm* owner) {
    // One line, '&' shown as it is.
    Attach(CreateChildWindow(owner, L"STATIC", SS_LEFTNOWORDWRAP | SS_NOPREFIX));
  }
  // A label is drawn on its form's colour.
  HBRUSH StaticColors(HDC dc, const FormImpl& form) override {
    SetBkColor(dc, form.backgroundColor);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    return form.background;
  }
};

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

TLabel::TLabel(TForm* owner) : TControl(owner, std::make_unique<LabelImpl>(owner)) {}

std::string TLabel::Caption() const { return TextFromWide(WindowText(Impl().hwnd)); }

void TLabel::SetCaption(const std::string& caption) {
  SetWindowTextW(Impl().hwnd, TextToWide(caption).c_str());
  FitText();
}

void TLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  FitText();
}

void TLabel::FontChanged() { FitText(); }
// A size given to an auto-sized label, as the stored form does before or
// after its caption, gives way to the size of its text.
void TLabel::BoundsChanged() { FitText(); }

void TLabel::FitText() {
  if (!autoSize_) return;
  const std::wstring text = WindowText(Impl().hwnd);
  const UINT dpi = LayoutDpi(Impl().hwnd);
  HDC dc = GetDC(Impl().hwnd);
  HGDIOBJ old = SelectObject(dc, FontHandle(Font(), dpi));
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(Impl().hwnd, dc);
  SetWindowPos(Impl().hwnd, nullptr, 0, 0, extent.cx, metrics.tmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The size it reports is in the stored form's pixels, as for any control.
  RECT& bounds = Impl().bounds;
  auto unscaled = [dpi](int pixels) { return MulDiv(pixels, static_cast<int>(kStoredDpi), static_cast<int>(dpi)); };
  bounds.right = bounds.left + unscaled(extent.cx);
  bounds.bottom = bounds.top + unscaled(metrics.tmHeight);
}

}  // namespace toolkit
