/*
 * Keeps one dlopen handle: once it is set, Open succeeds at once without looking at the names.
 */
#include "hosts/shared_library.h"

#include <dlfcn.h>

bool SharedLibrary::Open(std::initializer_list<const char*> names, std::string& error) {
  if (handle_ != nullptr) return true;
  error.clear();
  for (const char* name : names) {
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ != nullptr) return true;
    const char* reason = dlerror();
    // The first reason is kept; later names do not overwrite it.
    if (error.empty() && reason != nullptr) error = reason;
  }
  return false;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
  return dlsym(handle_, name);
}
