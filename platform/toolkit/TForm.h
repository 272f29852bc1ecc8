// A window built from a stored form.
//
// A form class derives from TForm, declares its controls as pointer fields
// and its handlers as methods, and publishes both by name (Publish). The
// stored form, a text compiled into the program, says which controls exist,
// their properties, and which handler each event calls. CreateForm builds
// the form object, loads the stored form into it, then runs OnCreate: so
// every control exists, set up as stored, before OnCreate runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Events.h"
#include "toolkit/TComponent.h"
#include "toolkit/TFont.h"

namespace toolkit {

class Published;
struct FormImpl;

enum class TColor { clBtnFace, clWindow };

class TForm : public TObject {
 public:
  // storedForm is the text of the stored form; it is read by LoadStoredForm.
  explicit TForm(std::string_view storedForm);
  ~TForm() override;

  // The form's class name as the stored form names it ("TKV36f1").
  virtual const char* ClassName() const = 0;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // The position and size of the whole window, frame included, in screen
  // pixels; where the window system decides the frame itself, the client
  // area is sized so that the frame comes out at this size.
  int Left() const;
  int Top() const;
  void SetLeft(int left);
  void SetTop(int top);
  int Width() const;
  int Height() const;
  void SetWidth(int width);
  void SetHeight(int height);

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);
  void SetColor(TColor color);

  bool Visible() const;
  void Show();
  // Closes the window as its close box does: OnClose runs first.
  void Close();

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TCloseEvent OnClose;

  // Builds the controls of the stored form and binds their events. Throws
  // FormError naming the first unknown name, kind or property.
  void LoadStoredForm();
  // Runs OnCreate; CreateForm calls it once, after LoadStoredForm.
  void DoCreate();

  // The component the loader made for a name; nullptr if there is none.
  TComponent* FindComponent(const std::string& name) const;
  void AddComponent(std::unique_ptr<TComponent> component);

  FormImpl& Impl() const { return *impl_; }

 protected:
  // Names each control field and handler for the loader.
  virtual void Publish(Published& table) = 0;

 private:
  std::string storedForm_;
  std::string name_;
  TFont font_;
  std::vector<std::unique_ptr<TComponent>> components_;
  std::unique_ptr<FormImpl> impl_;
};

// Builds a form of class T (constructed from args), loads its stored form and
// runs its OnCreate.
template <class T, class... Args>
std::unique_ptr<T> CreateForm(Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  form->LoadStoredForm();
  form->DoCreate();
  return form;
}

}  // namespace toolkit
