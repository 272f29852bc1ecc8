// The application object: initialises the toolkit, owns the forms, and runs
// the message loop until the main form (the first one created) has closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/TForm.h"

namespace toolkit {

class TApplication {
 public:
  // argc and argv must outlive the application object.
  TApplication(int& argc, char** argv);
  ~TApplication();
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  void Initialize();

  // The program's name, shown as the title of message boxes.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title);

  template <class T, class... Args>
  T* CreateForm(Args&&... args) {
    auto form = toolkit::CreateForm<T>(std::forward<Args>(args)...);
    T* raw = form.get();
    forms_.push_back(std::move(form));
    return raw;
  }

  // Shows the main form and dispatches events until it has closed.
  void Run();
  // Dispatches the events already waiting, then returns.
  void ProcessMessages();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string title_;
  std::vector<std::unique_ptr<TForm>> forms_;
};

// The one application object, while it exists.
extern TApplication* Application;

}  // namespace toolkit
