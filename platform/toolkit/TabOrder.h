// The order in which Tab moves the focus through a form's controls: those
// with a TabOrder of 0 or more, lowest first. Each backend sets it up in
// its own window system.
#pragma once

#include <vector>

namespace toolkit {

class TControl;

// Called once the stored form has made every control of the form.
void ApplyTabOrder(const std::vector<TControl*>& controls);

}  // namespace toolkit
