// The floors of the figures run (scripts/bench-figures): what a bare Wine program takes to
// move the same bytes that the program's answer or save moves.
//
//   bytes_floor send PORT FILE       connects to 127.0.0.1:PORT and, for every byte read
//                                    there, sends the whole of FILE back with one send call;
//                                    ends when the reader closes
//   bytes_floor write FILE TARGET N  N times: writes FILE's bytes to TARGET.tmp, flushes them,
//                                    renames it over TARGET (as a save does); prints the
//                                    median in milliseconds
//
// Errors print `error ...` and exit non-zero.
#include <windows.h>
#include <winsock2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int error(const char* what, unsigned long code) {
  std::printf("error %s %lu\n", what, code);
  return 1;
}

bool read_file(const wchar_t* path, std::string& out) {
  HANDLE file =
      CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  bool ok = GetFileSizeEx(file, &size) != 0;
  out.resize(ok ? static_cast<std::size_t>(size.QuadPart) : 0);
  DWORD got = 0;
  if (ok && !out.empty()) {
    ok = ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) &&
         got == out.size();
  }
  CloseHandle(file);
  return ok;
}

int send_mode(int port, const std::string& bytes) {
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return error("WSAStartup", WSAGetLastError());
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return error("socket", WSAGetLastError());
  // As the bridge's sockets: nothing waits for a coalescing delay.
  BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<u_short>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    return error("connect", WSAGetLastError());
  }
  char request;
  while (recv(s, &request, 1, 0) == 1) {
    // One call for the whole message; a blocking socket returns when all of it is queued.
    const int sent = send(s, bytes.data(), static_cast<int>(bytes.size()), 0);
    if (sent != static_cast<int>(bytes.size())) return error("send", WSAGetLastError());
  }
  closesocket(s);
  WSACleanup();
  return 0;
}

int write_mode(const std::wstring& target, const std::string& bytes, int rounds) {
  const std::wstring temporary = target + L".tmp";
  std::vector<double> times;
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  for (int i = 0; i < rounds; ++i) {
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return error("CreateFileW", GetLastError());
    DWORD put = 0;
    const bool written =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) &&
        put == bytes.size() && FlushFileBuffers(file);
    const DWORD code = GetLastError();
    CloseHandle(file);
    if (!written) return error("WriteFile", code);
    if (!MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return error("MoveFileExW", GetLastError());
    }
    QueryPerformanceCounter(&end);
    times.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) /
                    static_cast<double>(frequency.QuadPart));
  }
  std::sort(times.begin(), times.end());
  std::printf("%.3f\n", times[times.size() / 2]);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  std::string bytes;
  if (mode == L"send" && argc == 4) {
    if (!read_file(argv[3], bytes)) return error("read", GetLastError());
    return send_mode(_wtoi(argv[2]), bytes);
  }
  if (mode == L"write" && argc == 5) {
    if (!read_file(argv[2], bytes)) return error("read", GetLastError());
    return write_mode(argv[3], bytes, std::max(1, _wtoi(argv[4])));
  }
  std::printf("error usage: bytes_floor send PORT FILE | write FILE TARGET N\n");
  return 2;
}
