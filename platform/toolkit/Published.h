// The table through which a form class tells the form loader its control
// fields and handlers by name, as the stored form refers to them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <variant>

#include "toolkit/Events.h"
#include "toolkit/TComponent.h"

namespace toolkit {

class Published {
 public:
  // A pointer field that the loader sets to the control of that name; T is
  // the control class the stored form must give it.
  template <class T>
  void Field(const std::string& name, T*& field) {
    fields_[name] = FieldEntry{T::kClassName, [&field](TComponent* c) { field = static_cast<T*>(c); }};
  }

  void Handler(const std::string& name, TNotifyEvent handler) { handlers_[name] = std::move(handler); }
  void Handler(const std::string& name, TKeyPressEvent handler) { handlers_[name] = std::move(handler); }
  void Handler(const std::string& name, TCloseEvent handler) { handlers_[name] = std::move(handler); }

  struct FieldEntry {
    const char* kind;
    std::function<void(TComponent*)> assign;
  };
  using AnyHandler = std::variant<TNotifyEvent, TKeyPressEvent, TCloseEvent>;

  const std::map<std::string, FieldEntry>& Fields() const { return fields_; }
  // nullptr when no handler of that name was published.
  const AnyHandler* FindHandler(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, FieldEntry> fields_;
  std::map<std::string, AnyHandler> handlers_;
};

}  // namespace toolkit
