// What stands behind a memo: whichever window its properties call for.
#pragma once

#include <memory>

#include "toolkit/win32/ControlImpl.h"
#include "toolkit/win32/MemoWindow.h"

namespace toolkit {

struct MemoImpl : ControlImpl {
  MemoImpl(TForm* owner, TMemo& memo);
  ~MemoImpl() override;

  // Puts the window that the style calls for in place of the present one,
  // where a property cannot change in place: an EDIT's scroll bars and
  // wrapping are fixed once it exists, and read-only lines that do not
  // wrap are shown by a line view. Lines, place, size, font, state, tab
  // position and focus carry over.
  void SetStyle(const MemoStyle& style);

  // A read-only EDIT paints on the window colour, as an editable one does.
  HBRUSH StaticColors(HDC dc, const FormImpl& form) override;

  TMemo& memo;
  MemoStyle style;
  std::unique_ptr<MemoWindow> window;
};

MemoImpl& MemoImplOf(const TMemo& memo);

}  // namespace toolkit
