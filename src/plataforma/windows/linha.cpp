#include "base/linha.hpp"

#include <windows.h>

#include <string>

namespace vozelo::base {

void nomear_esta_linha(const char* nome) noexcept {
  // SetThreadDescription is resolved at run time: older systems lack it, and then the thread keeps no name.
  using Descrever = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto descrever = reinterpret_cast<Descrever>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (!descrever) return;
  std::wstring largo;
  for (const char* c = nome; *c; ++c) largo.push_back(static_cast<unsigned char>(*c));
  (void)descrever(GetCurrentThread(), largo.c_str());
}

}  // namespace vozelo::base
