#pragma once
// Owners of Win32 handles and COM interfaces, in the shape of WIL's.
//
// Move-only. `put()` frees what the owner held and hands out the address for an API's
// out-parameter. Closing keeps the thread's last-error code, so an owner that goes out of
// scope between a failing call and the line that reads GetLastError changes nothing.
// A raw HWND or HANDLE in a signature is borrowed; what is owned travels as one of these.

// clang-format off
#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>
// clang-format on

#include <utility>

namespace corvella::win {

// Traits: `type`, `invalid()` and `close(type)`.
template <class Traits>
class unique_any {
 public:
  using T = typename Traits::type;
  unique_any() = default;
  explicit unique_any(T value) : value_(value) {}
  unique_any(const unique_any&) = delete;
  unique_any& operator=(const unique_any&) = delete;
  unique_any(unique_any&& other) noexcept : value_(other.release()) {}
  unique_any& operator=(unique_any&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~unique_any() { reset(); }

  T get() const { return value_; }
  explicit operator bool() const { return value_ != Traits::invalid(); }
  T release() { return std::exchange(value_, Traits::invalid()); }
  void reset(T value = Traits::invalid()) {
    T old = std::exchange(value_, value);
    if (old != Traits::invalid()) {
      const DWORD error = GetLastError();
      Traits::close(old);
      SetLastError(error);
    }
  }
  T* put() {
    reset();
    return &value_;
  }

 private:
  T value_ = Traits::invalid();
};

namespace detail {
template <class H, auto Close>
struct null_traits {
  using type = H;
  static H invalid() { return nullptr; }
  static void close(H h) { Close(h); }
};
inline void close_handle(HANDLE h) { CloseHandle(h); }
inline void destroy_window(HWND h) { DestroyWindow(h); }
inline void destroy_menu(HMENU h) { DestroyMenu(h); }
inline void close_key(HKEY h) { RegCloseKey(h); }
inline void destroy_icon(HICON h) { DestroyIcon(h); }
inline void unhook_win_event(HWINEVENTHOOK h) { UnhookWinEvent(h); }
inline void free_library(HMODULE h) { FreeLibrary(h); }
inline void free_bstr(BSTR s) { SysFreeString(s); }
inline void local_free(HLOCAL p) { LocalFree(p); }
struct file_traits {
  using type = HANDLE;
  static HANDLE invalid() { return INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) { CloseHandle(h); }
};
}  // namespace detail

// Empty is null.
using unique_handle = unique_any<detail::null_traits<HANDLE, detail::close_handle>>;
// Empty is INVALID_HANDLE_VALUE (CreateFileW, CreateToolhelp32Snapshot).
using unique_hfile = unique_any<detail::file_traits>;
using unique_hwnd = unique_any<detail::null_traits<HWND, detail::destroy_window>>;
using unique_hmenu = unique_any<detail::null_traits<HMENU, detail::destroy_menu>>;
using unique_hkey = unique_any<detail::null_traits<HKEY, detail::close_key>>;
using unique_hicon = unique_any<detail::null_traits<HICON, detail::destroy_icon>>;
// UnhookWinEvent, on the thread that set the hook.
using unique_hwineventhook =
    unique_any<detail::null_traits<HWINEVENTHOOK, detail::unhook_win_event>>;
using unique_hmodule = unique_any<detail::null_traits<HMODULE, detail::free_library>>;
using unique_bstr = unique_any<detail::null_traits<BSTR, detail::free_bstr>>;
using unique_hlocal = unique_any<detail::null_traits<HLOCAL, detail::local_free>>;

// A COM interface pointer: released on reset, AddRef on copy.
template <class T>
class com_ptr {
 public:
  com_ptr() = default;
  com_ptr(std::nullptr_t) {}
  // Adopts a reference the caller already holds.
  static com_ptr attach(T* p) {
    com_ptr c;
    c.p_ = p;
    return c;
  }
  com_ptr(const com_ptr& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  com_ptr(com_ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  com_ptr& operator=(com_ptr o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~com_ptr() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  T** put() {
    reset();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // QueryInterface for another interface; empty on failure.
  template <class U>
  com_ptr<U> query() const {
    com_ptr<U> out;
    if (p_) p_->QueryInterface(__uuidof(U), out.put_void());
    return out;
  }

 private:
  T* p_ = nullptr;
};

// Runs a callable when the scope ends, unless released.
template <class F>
class scope_exit {
 public:
  explicit scope_exit(F f) : f_(std::move(f)) {}
  scope_exit(const scope_exit&) = delete;
  scope_exit& operator=(const scope_exit&) = delete;
  ~scope_exit() {
    if (armed_) f_();
  }
  void release() { armed_ = false; }

 private:
  F f_;
  bool armed_ = true;
};

// CoInitializeEx for the scope; uninitialises only when the initialisation succeeded
// (S_FALSE, "already initialised", counts as success and is balanced too).
class com_apartment {
 public:
  explicit com_apartment(DWORD model = COINIT_APARTMENTTHREADED)
      : hr_(CoInitializeEx(nullptr, model)) {}
  com_apartment(const com_apartment&) = delete;
  com_apartment& operator=(const com_apartment&) = delete;
  ~com_apartment() {
    if (SUCCEEDED(hr_)) CoUninitialize();
  }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_;
};

// Runs a desktop job (a capture, refresh or restore on a blocking thread) inside an
// apartment-threaded COM apartment: the Explorer listing, the app ids, the Store names and
// the starts through the desktop shell need one. A failed initialisation does not stop it.
template <class Job>
auto in_com_apartment(Job&& job) {
  const com_apartment apartment(COINIT_APARTMENTTHREADED);
  return std::forward<Job>(job)();
}

}  // namespace corvella::win
