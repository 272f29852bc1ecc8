// Turns a parsed stored form into a form's controls, properties and event
// bindings.
#pragma once

#include "toolkit/FormText.h"
#include "toolkit/Published.h"
#include "toolkit/TForm.h"

namespace toolkit {

// Creates each child object as a control of the form, sets every property
// the text gives, binds each event to the published handler of that name,
// and assigns the published field of each control's name. Throws FormError
// naming the first unknown name, kind, property or handler, a handler of the
// wrong shape, or a published field that the text leaves out.
void LoadForm(TForm& form, const FormObject& root, const Published& table);

}  // namespace toolkit
