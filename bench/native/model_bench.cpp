// The workspaces file at scale: 200 workspaces of 30 items, read and written by the model's
// own reader and writer, with nlohmann-json's parse and dump of the same text as reference.
// Prints how many times faster ours is (targets: reader >= 1x parse, writer >= 2x dump).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVELLA_BENCH=ON \
//     -DCORVELLA_TESTS=OFF && cmake --build build/bench --target model_bench && \
//     build/bench/bench/model_bench --benchmark_repetitions=5
//
// On a busy machine the medians of a few repetitions give the steadier ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "model/json_read.hpp"
#include "model/json_write.hpp"

namespace {

using namespace corvella;

// Uses no random or time-dependent input, so repeated runs read and write identical text and their
// figures can be compared. Changing any value here changes the size of that text and so the
// absolute times.
Config large_config() {
  Config c;
  c.settings.close_action = CloseAction::Quit;
  for (int w = 0; w < 200; ++w) {
    Workspace ws;
    ws.id = "workspace-" + std::to_string(w);
    // The quotes have to be escaped in JSON and the hex bytes are multi-byte UTF-8, so both
    // readers and writers leave their plain ASCII path. A hex escape swallows every hex digit
    // after it; the space and the "v" end these two.
    ws.name = "Workspace \"" + std::to_string(w) + "\" \xE2\x80\x94 D\xC3\xA9veloppement";
    ws.description = "Everything for project " + std::to_string(w);
    ws.favorite = w % 3 == 0;
    ws.launch = {LaunchOrder::OneByOne, 2, w % 2 == 0};
    // The second monitor lies to the left of the first: it starts at -2560 and is 2560 wide, so it
    // ends at 0. That puts negative numbers in the text.
    ws.monitors = {Monitor{"\\\\?\\DISPLAY#DEL4321#5&1a2b3c4d&0&UID4352",
                           "DELL U2720Q",
                           true,
                           {0, 0, 3840, 2160},
                           {0, 0, 3840, 2100},
                           1.5},
                   Monitor{"\\\\?\\DISPLAY#GSM5B7F#5&1a2b3c4d&0&UID4353",
                           "LG HDR 4K",
                           false,
                           {-2560, -120, 2560, 1440},
                           {-2560, -120, 2560, 1400},
                           1.25}};
    for (int i = 0; i < 30; ++i) {
      Placement p;
      // Takes the id from this workspace's own list, so monitors must be filled before the items.
      // Even items go to the first monitor, odd ones to the second.
      p.monitor = ws.monitors[i % 2].id;
      p.rect = {-8 + i, 10 * i, 1280 + i, 720 - i};
      p.state = static_cast<WindowState>(i % 3);
      p.z = static_cast<std::uint32_t>(i);
      p.focused = i == 0;
      p.admin = i % 7 == 0;
      Item item;
      // Thirty items over seven kinds: remainders 0 and 1 come up five times, the others four. The
      // admin flag uses the same remainder, so it falls on exactly the App items.
      switch (i % 7) {
        case 0:
          item.kind =
              Item::App{"C:\\Program Files\\App\\app.exe", "--profile \"work\" -n", std::nullopt};
          break;
        case 1:
          item.kind = Item::File{"C:\\Users\\me\\Documents\\report " + std::to_string(i) + ".docx",
                                 "report"};
          break;
        case 2:
          item.kind = Item::Url{"https://example.com/dashboard?id=" + std::to_string(i)};
          break;
        case 3:
          item.kind = Item::Folder{"C:\\Users\\me\\src\\project"};
          break;
        case 4:
          item.kind =
              Item::Console{ShellKind::PowerShell, "C:\\Users\\me", "Get-ChildItem | Sort-Object"};
          break;
        case 5:
          item.kind = Item::Terminal{{{ShellKind::Wsl, "/home/me", "htop"},
                                      {ShellKind::Pwsh, "C:\\", ""},
                                      {ShellKind::Cmd, "D:\\", "dir /s"}}};
          break;
        default:
          item.kind = Item::Store{"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", "Calculator",
                                  "Calculator"};
          break;
      }
      item.placement = p;
      ws.items.push_back(std::move(item));
    }
    c.workspaces.push_back(std::move(ws));
  }
  return c;
}

// Built on the first call and shared afterwards, so a benchmark that calls it in its loop gets a
// reference and pays for no construction.
const Config& config() {
  static const Config c = large_config();
  return c;
}
// Both parsers read this one string, which our own writer made from config().
const std::string& text() {
  static const std::string t = config_to_pretty_json(config());
  return t;
}

// The parsed value is destroyed at the end of each pass, so freeing it is part of the time, as it
// is in the nlohmann loop.
void ReadConfig(benchmark::State& state) {
  for (auto _ : state) {
    auto c = read_config(text());
    benchmark::DoNotOptimize(c);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(ReadConfig)->Unit(benchmark::kMillisecond);

void NlohmannParse(benchmark::State& state) {
  for (auto _ : state) {
    auto j = nlohmann::json::parse(text());
    benchmark::DoNotOptimize(j);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(NlohmannParse)->Unit(benchmark::kMillisecond);

void WriteConfig(benchmark::State& state) {
  for (auto _ : state) {
    auto t = config_to_pretty_json(config());
    benchmark::DoNotOptimize(t);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(WriteConfig)->Unit(benchmark::kMillisecond);

void NlohmannDump(benchmark::State& state) {
  // Parsed before the loop, so that only the dump is timed.
  const auto j = nlohmann::json::parse(text());
  for (auto _ : state) {
    auto t = j.dump(2);
    benchmark::DoNotOptimize(t);
  }
  // Counts the size of text(), not of the dumped string, so both writers' byte rates rest on the
  // same number.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text().size()));
}
BENCHMARK(NlohmannDump)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Prints as usual first, then picks out one time for each benchmark.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // With --benchmark_repetitions the medians stand for their benchmark.
    for (const auto& r : runs) {
      std::string name = r.benchmark_name();
      const bool median = r.aggregate_name == "median";
      if (r.run_type == Run::RT_Aggregate && !median) continue;
      // An aggregate's name carries its kind as a suffix: "ReadConfig_median" is cut at the last
      // underscore to "ReadConfig", the key main looks up. A benchmark name that has an underscore
      // of its own survives this.
      if (median) name = name.substr(0, name.rfind('_'));
      // The first plain run is kept until a median replaces it; later repetitions don't overwrite
      // it. The times are in each benchmark's own unit, so the ratios hold only while both sides
      // use the same one.
      if (median || !times.count(name)) times[name] = r.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Also builds config() and text() before anything is timed, and keeps a failing read from being
  // measured as a fast one.
  if (!read_config(text()).ok()) {
    std::fprintf(stderr, "the generated file does not read back\n");
    return 1;
  }
  std::printf("workspaces file: %zu bytes, 200 workspaces of 30 items\n", text().size());
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  // A --benchmark_filter can leave out either side, and indexing the map would then insert a zero
  // time. The reference is divided by ours: 12 ms against 8 ms prints 1.50x.
  if (t.count("ReadConfig") && t.count("NlohmannParse"))
    std::printf("reader: %.2fx nlohmann parse (target >= 1)\n",
                t["NlohmannParse"] / t["ReadConfig"]);
  if (t.count("WriteConfig") && t.count("NlohmannDump"))
    std::printf("writer: %.2fx nlohmann dump (target >= 2)\n",
                t["NlohmannDump"] / t["WriteConfig"]);
  benchmark::Shutdown();
  return 0;
}
