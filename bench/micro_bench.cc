// Micro-benchmarks of the inner steps a nightly run spends its time in on a
// large board: QSORT on a listing-sized file, the name search, record and
// line reading, and the re-wrap of a description. Built and run by
// `make bench`; the figures are per call of the step named.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commands/qsort.h"
#include "fms/name_search.h"
#include "fms/rewrap.h"
#include "platform/text_file.h"
#include "testing/fake_file_system.h"

namespace kobrix {
namespace {

constexpr int kRecords = 200000;

// An 8.3 name, blank-padded to 12 characters.
std::string random_name(std::mt19937& random) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string name;
  int base = 1 + static_cast<int>(random() % 8);
  for (int i = 0; i < base; ++i) name += kChars[random() % 36];
  name += '.';
  for (int i = 0; i < 3; ++i) name += kChars[random() % 26];
  name.resize(12, ' ');
  return name;
}

// Lines shaped like a work file's: name, size, date, location; CR LF.
std::string work_lines(int count, bool sorted) {
  std::mt19937 random(42);
  std::vector<std::string> lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) {
    char tail[64];
    std::snprintf(tail, sizeof tail, "%9u %02u-%02u-%02u %04u\r\n",
                  static_cast<unsigned>(random() % 10000000),
                  1 + static_cast<unsigned>(random() % 12),
                  1 + static_cast<unsigned>(random() % 28), static_cast<unsigned>(random() % 100),
                  static_cast<unsigned>(random() % 1000));
    lines.push_back(random_name(random) + tail);
  }
  if (sorted) std::sort(lines.begin(), lines.end());
  std::string data;
  for (const std::string& line : lines) data += line;
  return data;
}

// QSORT of 200,000 work lines by the options given: the whole line, the
// name, a date key descending; unsorted and already sorted input.
void BM_Qsort(benchmark::State& state, const char* options, bool sorted) {
  const std::string input = work_lines(kRecords, sorted);
  for (auto _ : state) {
    state.PauseTiming();
    std::string data = input;
    state.ResumeTiming();
    std::string error;
    benchmark::DoNotOptimize(qsort_lines(data, options, &error));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK_CAPTURE(BM_Qsort, whole_line, "", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Qsort, name, "/1:12", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Qsort, date_descending, "/-23:8", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Qsort, name_already_sorted, "/1:12", true)->Unit(benchmark::kMillisecond);

// The name search for a name that is there, in a table of 200,000 sorted
// names (the index is made before timing starts).
void BM_NameSearch(benchmark::State& state, NameSearch variant) {
  std::mt19937 random(7);
  std::vector<std::string> names;
  for (int i = 0; i < kRecords; ++i) names.push_back(random_name(random));
  std::sort(names.begin(), names.end());
  NameTable::Builder builder;
  for (const std::string& name : names) builder.add(name);
  NameTable table = std::move(builder).build();
  std::vector<std::string> lines;
  for (int i = 0; i < 4096; ++i) {
    lines.push_back(names[random() % names.size()] + " 12345 01-02-93 A description");
  }
  name_search(table, lines[0], variant, {});
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(name_search(table, lines[i++ % lines.size()], variant, {}));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_NameSearch, analysis, NameSearch::kAnalysis);
BENCHMARK_CAPTURE(BM_NameSearch, reindexing, NameSearch::kReindexing);

// Every record of a 200,000-record work file, read in order.
void BM_RecordFileInOrder(benchmark::State& state) {
  FakeFileSystem fs;
  const std::string data = work_lines(kRecords, true);
  const size_t length = data.find('\n') + 1;
  fs.add_file("C:\\WORK.WRK", data);
  for (auto _ : state) {
    RecordFile file;
    file.open(fs, "C:\\WORK.WRK", OpenMode::kRead, length);
    std::string_view record;
    size_t bytes = 0;
    for (uint32_t n = 1; file.view(n, record); ++n) bytes += record.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_RecordFileInOrder)->Unit(benchmark::kMillisecond);

// Every line of a listing-sized text file.
void BM_LineReader(benchmark::State& state) {
  FakeFileSystem fs;
  const std::string data = work_lines(kRecords, false);
  fs.add_file("C:\\AREA.DIR", data);
  for (auto _ : state) {
    LineReader lines(fs, "C:\\AREA.DIR");
    std::string line;
    size_t count = 0;
    while (lines.next(line)) ++count;
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_LineReader)->Unit(benchmark::kMillisecond);

// The re-wrap of a ten-line description file to the usual width.
void BM_Rewrap(benchmark::State& state) {
  const std::vector<std::string> input = {
      "  Super Utility v2.1 - the file manager every sysop wanted, now with",
      "  long file name support, a built-in viewer and archive browsing.",
      "",
      "> Quoted from the author: this release fixes the crash on exit that",
      "> some users saw with more than 400 files in one directory.",
      "Requires 512K RAM, DOS 3.3 or later. Shareware, register for $15.",
      "Uploaded by the author. Virus checked. Original archive, no ads.",
      "Files: SU.EXE SU.DOC SU.CFG ORDER.FRM FILE_ID.DIZ",
      "----------------------------------------------------------------------",
      "Call The Night Owl BBS 555-1234 for support and updates!",
  };
  for (auto _ : state) {
    std::vector<std::string> lines = input;
    rewrap(lines, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_Rewrap)->Arg(45)->Arg(30);

}  // namespace
}  // namespace kobrix

BENCHMARK_MAIN();
