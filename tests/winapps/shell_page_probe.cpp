// Stands in for the browser that shows the page: writes the page address it was given as a
// line to the file named by CORVELLA_PAGE_PROBE_FILE, so that a test can open the page's
// socket itself.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  wchar_t path[MAX_PATH];
  if (argc != 2 || GetEnvironmentVariableW(L"CORVELLA_PAGE_PROBE_FILE", path, MAX_PATH) == 0) {
    return 2;
  }
  FILE* f = _wfopen(path, L"a");
  if (!f) return 3;
  std::fprintf(f, "%ls\n", argv[1]);
  std::fclose(f);
  return 0;
}
