// Every command of the page through the bridge of the running program: corvella.exe started
// under Wine with an APPDATA of the test's own, its page address caught by a stand-in for the
// browser, and this test speaking to the bridge as the page does.

// Asio before <windows.h>: it needs winsock2.h first.
// clang-format off
// Asio before <windows.h>: it needs winsock2.h first.
#include <utility>  // before Asio, which needs std::exchange under C++20

#include "runtime/asio.hpp"

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "model/json_value.hpp"
#include "win/base/owners.hpp"
#include "win/base/text.hpp"
#include "win/commands/explorer_watch.hpp"

namespace corvella::win {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;

template <class F>
bool wait_for(F condition, std::chrono::milliseconds limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

std::wstring wine_path(std::string_view linux_path) {
  std::wstring p = L"Z:" + to_wide(linux_path);
  for (auto& c : p)
    if (c == L'/') c = L'\\';
  return p;
}

bool show_event_exists() {
  unique_handle e(OpenEventW(SYNCHRONIZE, FALSE, L"Local\\Corvella.Show"));
  return static_cast<bool>(e);
}

std::uint32_t be32(const std::string& b, std::size_t at) {
  auto u = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[i]));
  };
  return (u(at) << 24) | (u(at + 1) << 16) | (u(at + 2) << 8) | u(at + 3);
}

// Width, height and colour type of a PNG data URL, after inflating its IDAT with zlib.
struct PngFacts {
  std::uint32_t width = 0, height = 0;
  int colour_type = -1;
  bool inflates = false;
};
PngFacts png_facts(const std::string& url) {
  static const std::string kAlphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  PngFacts facts;
  const std::string prefix = "data:image/png;base64,";
  if (url.rfind(prefix, 0) != 0) return facts;
  std::string file;
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : url.substr(prefix.size())) {
    if (c == '=') break;
    acc = (acc << 6) | static_cast<std::uint32_t>(kAlphabet.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      file.push_back(static_cast<char>(acc >> bits));
    }
  }
  std::string idat;
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t len = be32(file, at);
    const std::string type = file.substr(at + 4, 4);
    if (type == "IHDR") {
      facts.width = be32(file, at + 8);
      facts.height = be32(file, at + 12);
      facts.colour_type = static_cast<unsigned char>(file[at + 8 + 9]);
    } else if (type == "IDAT") {
      idat = file.substr(at + 8, len);
    }
    at += 12 + len;
  }
  std::string raw((std::size_t{facts.width} * 4 + 1) * facts.height, '\0');
  uLongf raw_len = raw.size();
  facts.inflates = uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_len,
                              reinterpret_cast<const Bytef*>(idat.data()), idat.size()) == Z_OK &&
                   raw_len == raw.size();
  return facts;
}

// The page's socket.
struct Page {
  net::io_context io;
  websocket::stream<tcp::socket> ws{io};
  int next_id = 1;

  // One call; the answer's "ok" value as JSON, or "error: " and the message.
  std::string call(std::string_view command, std::string_view args = "{}") {
    const int id = next_id++;
    ws.write(net::buffer("{\"id\":" + std::to_string(id) + ",\"invoke\":\"" + std::string(command) +
                         "\",\"args\":" + std::string(args) + "}"));
    beast::flat_buffer b;
    ws.read(b);
    const std::string text = beast::buffers_to_string(b.data());
    Result<JsonValue> message = parse_json_value(text);
    if (!message) return "unreadable answer: " + text;
    if (const JsonValue* e = message->find("err"); e && e->is_string())
      return "error: " + e->as_string();
    if (!message->find("ok")) return "no answer: " + text;
    // The answer is spliced in as the program wrote it: cut it out of the text.
    const std::string head = "{\"id\":" + std::to_string(id) + ",\"ok\":";
    if (text.rfind(head, 0) != 0 || text.back() != '}') return "unexpected envelope: " + text;
    return text.substr(head.size(), text.size() - head.size() - 1);
  }
};

class ProgramCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(show_event_exists()) << "another instance is running";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ =
        std::filesystem::path(temp) / ("corvella-cmd-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    // The stand-in for the browser writes beside itself: a copy of the test's own.
    probe_exe_ = folder_ / "shell_page_probe.exe";
    std::filesystem::copy_file(wine_path(PAGE_PROBE_EXE), probe_exe_);
    probe_file_ = folder_ / "pages.txt";
    wchar_t appdata[32768] = {};
    if (GetEnvironmentVariableW(L"APPDATA", appdata, 32768) > 0) appdata_ = appdata;
  }
  void TearDown() override {
    for (auto& p : processes_) {
      if (WaitForSingleObject(p.get(), 0) == WAIT_TIMEOUT) TerminateProcess(p.get(), 9);
      WaitForSingleObject(p.get(), 5000);
    }
    processes_.clear();
    wait_for([] { return !show_event_exists(); }, 5s);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    // The variables given to the program go with it: later tests start other programs.
    SetEnvironmentVariableW(L"APPDATA", appdata_ ? appdata_->c_str() : nullptr);
    SetEnvironmentVariableW(L"CORVELLA_SHOW_PAGE_WITH", nullptr);
  }

  HANDLE start(const std::wstring& args) {
    const std::wstring exe = wine_path(CORVELLA_EXE);
    std::wstring line = L"\"" + exe + L"\" " + args;
    SetEnvironmentVariableW(L"APPDATA", folder_.wstring().c_str());
    SetEnvironmentVariableW(L"CORVELLA_SHOW_PAGE_WITH", probe_exe_.wstring().c_str());
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
      ADD_FAILURE() << "CreateProcessW failed: " << GetLastError();
      return nullptr;
    }
    CloseHandle(pi.hThread);
    processes_.emplace_back(pi.hProcess);
    return pi.hProcess;
  }

  // The page addresses, without the window's size and place that follow them.
  std::vector<std::string> pages() const {
    std::vector<std::string> lines;
    std::ifstream in(probe_file_);
    for (std::string line; std::getline(in, line);) lines.push_back(line.substr(0, line.find(' ')));
    return lines;
  }

  // Opens the socket of the page shown as the `n`-th address.
  std::unique_ptr<Page> open_page(std::size_t n) {
    if (!wait_for([&] { return pages().size() > n; })) {
      ADD_FAILURE() << "no page address";
      return nullptr;
    }
    const std::string address = pages()[n];  // http://127.0.0.1:{port}/#{token}
    const std::string port = address.substr(17, address.find('/', 17) - 17);
    const std::string token = address.substr(address.find('#') + 1);
    auto page = std::make_unique<Page>();
    page->ws.next_layer().connect(
        {net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(std::stoi(port))});
    page->ws.set_option(websocket::stream_base::decorator([port](websocket::request_type& r) {
      r.set(beast::http::field::origin, "http://127.0.0.1:" + port);
    }));
    page->ws.handshake("127.0.0.1:" + port, "/bridge");
    page->ws.write(net::buffer(R"({"token":")" + token + R"("})"));
    return page;
  }

  // The processes of this program file other than `except`: the instance an elevated
  // restart started.
  static std::vector<DWORD> other_instances(DWORD except) {
    std::vector<DWORD> out;
    unique_hfile snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W e{};
    e.dwSize = sizeof(e);
    for (BOOL ok = Process32FirstW(snap.get(), &e); ok; ok = Process32NextW(snap.get(), &e)) {
      if (e.th32ProcessID != except && _wcsicmp(e.szExeFile, L"corvella.exe") == 0)
        out.push_back(e.th32ProcessID);
    }
    return out;
  }

  std::filesystem::path folder_, probe_exe_, probe_file_;
  std::optional<std::wstring> appdata_;
  std::vector<unique_handle> processes_;
};

std::string system_program(const wchar_t* file) {
  wchar_t windows[MAX_PATH + 1] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  return to_utf8(std::wstring(windows) + L"\\system32\\" + file);
}

std::string json_text(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

TEST_F(ProgramCommands, EveryCommandAnswersThroughTheBridge) {
  HANDLE program = start(L"--capture");
  ASSERT_NE(program, nullptr);
  std::unique_ptr<Page> page = open_page(0);
  ASSERT_TRUE(page);
  const std::string file = (folder_ / "Corvella" / "workspaces.json").string();

  // The startup flag goes to the first asker only.
  EXPECT_EQ(page->call("take_startup_capture"), "true");
  EXPECT_EQ(page->call("take_startup_capture"), "false");
  EXPECT_EQ(page->call("List_workspaces"), "error: Command List_workspaces not found");

  // The store, on the real file.
  EXPECT_EQ(page->call("list_workspaces"), "[]");
  EXPECT_EQ(page->call("get_settings"), R"({"closeAction":"tray"})");
  EXPECT_EQ(page->call("set_settings", R"({"settings":{"closeAction":"quit"}})"),
            R"({"closeAction":"quit"})");
  EXPECT_EQ(page->call("get_settings"), R"({"closeAction":"quit"})");
  EXPECT_EQ(page->call("save_workspace",
                       R"({"workspace":{"id":"","name":"Wine Desk","monitors":[],"items":[]}})"),
            R"({"id":"wine-desk","name":"Wine Desk","monitors":[],"items":[]})");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "Corvella" / "workspaces.json"));
  EXPECT_EQ(page->call("list_workspaces"),
            R"([{"id":"wine-desk","name":"Wine Desk","monitors":[],"items":[]}])");
  EXPECT_EQ(page->call("launch", R"({"id":5})"),
            "error: invalid args `id` for command `launch`: invalid type: integer `5`, expected "
            "a string");

  // Capture, refresh and launch on the Wine desktop.
  const std::string captured = page->call("capture");
  EXPECT_EQ(captured.rfind(R"({"monitors":[{"id":)", 0), 0u) << captured;
  EXPECT_NE(captured.find(R"("needsAdmin":)"), std::string::npos) << captured;
  const std::string refreshed = page->call("update_from_screen", R"({"id":"wine-desk"})");
  EXPECT_EQ(refreshed.rfind(R"({"id":"wine-desk","name":"Wine Desk")", 0), 0u) << refreshed;
  EXPECT_EQ(page->call("launch", R"({"id":"wine-desk"})"),
            R"({"placed":0,"launched":0,"skipped":[],"failed":[],"monitorNotes":[]})");
  EXPECT_EQ(page->call("launch", R"({"id":"gone"})"), "error: Workspace 'gone' not found");
  EXPECT_EQ(page->call("delete_workspace", R"({"id":"wine-desk"})"), "null");
  EXPECT_EQ(page->call("list_workspaces"), "[]");

  // The system commands.
  const std::string monitors = page->call("list_monitors");
  EXPECT_EQ(monitors.rfind(R"([{"id":)", 0), 0u) << monitors;
  const std::string info = page->call("app_info");
  EXPECT_EQ(info.rfind(R"({"version":"0.1.0","commit":")", 0), 0u) << info;
  EXPECT_NE(info.find(R"(","admin":true})"), std::string::npos) << info;  // Wine: elevated
  {
    testing::ExplorerWatchdog watchdog(GetProcessId(program));
    EXPECT_EQ(page->call("open_display_settings"), "null");
  }
  EXPECT_EQ(page->call("set_autostart", R"({"enabled":true})"), "null");
  EXPECT_EQ(page->call("get_autostart"), "true");
  EXPECT_EQ(page->call("set_autostart", R"({"enabled":false})"), "null");
  EXPECT_EQ(page->call("get_autostart"), "false");
  EXPECT_EQ(page->call("set_autostart", R"({"enabled":"true"})"),
            "error: invalid args `enabled` for command `set_autostart`: invalid type: string "
            "\"true\", expected a boolean");

  // Icons and names.
  const std::string icon =
      page->call("program_icon", "{\"path\":" + json_text(system_program(L"notepad.exe")) + "}");
  ASSERT_GE(icon.size(), 2u);
  const PngFacts facts = png_facts(icon.substr(1, icon.size() - 2));
  EXPECT_EQ(facts.width, 64u);
  EXPECT_EQ(facts.height, 64u);
  EXPECT_EQ(facts.colour_type, 6);
  EXPECT_TRUE(facts.inflates);
  EXPECT_EQ(page->call("program_icon", R"({"path":"C:\\no\\such.exe"})"), "null");
  EXPECT_EQ(page->call("program_icon"),
            "error: invalid args `path` for command `program_icon`: command program_icon "
            "missing required key path");
  EXPECT_EQ(
      page->call("program_name", "{\"path\":" + json_text(to_utf8(wine_path(DESCRIBED_EXE))) + "}"),
      R"("Corvella Described Tool")");
  EXPECT_EQ(page->call("store_icon", R"({"appId":""})"), "null");
  EXPECT_EQ(WaitForSingleObject(program, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// The processes of this image name.
std::vector<DWORD> processes_named(const wchar_t* name) {
  std::vector<DWORD> out;
  unique_hfile snap(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W e{};
  e.dwSize = sizeof(e);
  for (BOOL ok = Process32FirstW(snap.get(), &e); ok; ok = Process32NextW(snap.get(), &e)) {
    if (_wcsicmp(e.szExeFile, name) == 0) out.push_back(e.th32ProcessID);
  }
  return out;
}

TEST_F(ProgramCommands, LaunchStartsAndPlacesAProgramThatCaptureThenFinds) {
  HANDLE program = start(L"--hidden");
  ASSERT_NE(program, nullptr);
  // The second start must find the first one's show event, or it becomes the instance itself.
  for (int waited = 0; !show_event_exists() && waited < 20000; waited += 50) Sleep(50);
  ASSERT_TRUE(show_event_exists());
  // --hidden shows no page: open it as a second start would, through the show event.
  HANDLE second = start(L"");
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(WaitForSingleObject(second, 20000), WAIT_OBJECT_0);
  std::unique_ptr<Page> page = open_page(0);
  ASSERT_TRUE(page);

  const std::string monitors = page->call("list_monitors");
  Result<JsonValue> parsed = parse_json_value(monitors);
  ASSERT_TRUE(parsed && parsed->is_array() && !parsed->elements().empty()) << monitors;
  const std::string monitor_id = parsed->elements()[0].find("id")->as_string();
  const std::string notepad = system_program(L"notepad.exe");
  const std::string workspace =
      R"({"id":"np","name":"Notepad","monitors":)" + monitors +
      R"(,"items":[{"type":"app","exe":)" + json_text(notepad) +
      R"(,"args":"","titleMatch":null,"placement":{"monitor":)" + json_text(monitor_id) +
      R"(,"rect":[40,30,640,420],"state":"normal","z":0,"topmost":false,"focused":true}}]})";
  ASSERT_EQ(
      page->call("save_workspace", "{\"workspace\":" + workspace + "}").rfind(R"({"id":"np")", 0),
      0u);

  // The notepad the launch starts is the one that was not there before (the shell, not the
  // program, is its parent).
  const std::vector<DWORD> before = processes_named(L"notepad.exe");
  const std::string summary = page->call("launch", R"({"id":"np"})");
  std::vector<DWORD> started;
  for (DWORD pid : processes_named(L"notepad.exe")) {
    if (std::find(before.begin(), before.end(), pid) == before.end()) started.push_back(pid);
  }
  for (DWORD pid : started) {
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid))
      processes_.emplace_back(h);
  }
  EXPECT_EQ(summary, R"({"placed":1,"launched":1,"skipped":[],"failed":[],"monitorNotes":[]})");
  EXPECT_EQ(started.size(), 1u);

  // The window it placed is on the desktop now: a capture finds it as an app item.
  const std::string captured = page->call("capture");
  EXPECT_NE(captured.find(R"({"type":"app","exe":)" + json_text(notepad)), std::string::npos)
      << captured;
}

TEST_F(ProgramCommands, RestartAsAdminHandsOverToAnElevatedInstance) {
  HANDLE program = start(L"");
  ASSERT_NE(program, nullptr);
  std::unique_ptr<Page> page = open_page(0);
  ASSERT_TRUE(page);
  const DWORD old_pid = GetProcessId(program);
  // Wine accepts every "runas" start without a prompt: the old instance asks for its exit.
  // The answer may not arrive before the socket closes.
  beast::error_code ec;
  page->ws.write(net::buffer(std::string(R"({"id":1,"invoke":"restart_as_admin","args":{}})")), ec);
  ASSERT_EQ(WaitForSingleObject(program, 30000), WAIT_OBJECT_0);
  DWORD code = 99;
  GetExitCodeProcess(program, &code);
  EXPECT_EQ(code, 0u);

  // The new instance waited for the old one (--replace), shows its page and was started with
  // --capture: its page starts a capture.
  std::vector<DWORD> others;
  ASSERT_TRUE(wait_for([&] { return !(others = other_instances(old_pid)).empty(); }));
  for (DWORD pid : others) {
    if (HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION,
                               FALSE, pid)) {
      processes_.emplace_back(h);
    }
  }
  std::unique_ptr<Page> second = open_page(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->call("take_startup_capture"), "true");
}

}  // namespace
}  // namespace corvella::win
