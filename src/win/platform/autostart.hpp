#pragma once
// Start with Windows: one value under HKCU\Software\Microsoft\Windows\CurrentVersion\Run,
// holding the quoted program path and the launch arguments.

#include <windows.h>

#include <string>

#include "win/base/error.hpp"

namespace corvella::win {

class Autostart {
 public:
  // `value_name` is the Run value ("Corvella"); `arguments` follow the quoted path.
  Autostart(std::wstring value_name, std::wstring program, std::wstring arguments);

  // Whether the value is there and starts this program file (with any arguments).
  WinResult<bool> enabled() const;
  WinStatus enable() const;
  WinStatus disable() const;     // a missing value is already disabled
  std::wstring command() const;  // "\"C:\\...\\corvella.exe\" --hidden"

 private:
  std::wstring value_name_, program_, arguments_;
};

}  // namespace corvella::win
