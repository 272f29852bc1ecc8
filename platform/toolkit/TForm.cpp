// What a form does the same on every backend: loading its stored form,
// running OnCreate and keeping its components. The window itself, and the
// tab order among its controls, belong to the backend (qt/QtForm.cpp,
// win32/Win32Form.cpp).
#include "toolkit/TForm.h"

#include "toolkit/FormLoader.h"
#include "toolkit/Published.h"
#include "toolkit/TControl.h"
#include "toolkit/TabOrder.h"

namespace toolkit {

void TForm::LoadStoredForm() {
  Published table;
  Publish(table);
  LoadForm(*this, ParseFormText(storedForm_), table);
  std::vector<TControl*> controls;
  for (const auto& component : components_) {
    if (auto* control = dynamic_cast<TControl*>(component.get())) controls.push_back(control);
  }
  ApplyTabOrder(controls);
}

void TForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

TComponent* TForm::FindComponent(const std::string& name) const {
  for (const auto& component : components_) {
    if (component->Name() == name) return component.get();
  }
  return nullptr;
}

void TForm::AddComponent(std::unique_ptr<TComponent> component) { components_.push_back(std::move(component)); }

}  // namespace toolkit
