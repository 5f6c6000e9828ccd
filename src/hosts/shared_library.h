// A shared library opened when it is first needed, so that a run that does not use it
// never loads it (nor the many libraries it depends on). It stays loaded to the end.
#pragma once

#include <initializer_list>
#include <string>

class SharedLibrary {
 public:
  // Opens the first of the names that loads. False, with the loader's reason, when none
  // does.
  bool Open(std::initializer_list<const char*> names, std::string& error);

  // Looks up a function of the library (or of one it depends on) into `function`. False,
  // with the name added to `missing`, when the library has none of that name.
  template <typename Function>
  bool Find(const char* name, Function*& function, std::string& missing) {
    function = reinterpret_cast<Function*>(Symbol(name));
    if (function != nullptr) return true;
    missing += missing.empty() ? name : std::string(", ") + name;
    return false;
  }

 private:
  void* Symbol(const char* name) const;
  void* handle_ = nullptr;
};
