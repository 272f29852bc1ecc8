// A named part of a form: a control or a timer.
#pragma once

#include <string>

#include "toolkit/Events.h"

namespace toolkit {

class TForm;

class TComponent : public TObject {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TForm* Owner() const { return owner_; }

 protected:
  explicit TComponent(TForm* owner) : owner_(owner) {}

 private:
  TForm* owner_;
  std::string name_;
};

}  // namespace toolkit
