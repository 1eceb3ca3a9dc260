#pragma once
// Sets (or, with nullptr, unsets) an environment variable for one scope and puts the old
// value back.

#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ScopedEnv(const char* name, const std::string* value) : ScopedEnv(name, value ? value->c_str() : nullptr) {}
  ScopedEnv(const char* name, std::nullptr_t) : ScopedEnv(name, static_cast<const char*>(nullptr)) {}
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};
