/*
 * Builds a name table from the first width characters of each record of a record file, read in
 * order from record 1.
 */
#include <algorithm>
#include <utility>

#include "core/run.h"
#include "fms/name_search.h"
#include "platform/text_file.h"

namespace kobrix {

NameTable read_names(Run& run, RecordFile& file, std::string_view name, size_t width) {
  NameTable::Builder table(width);
  uint32_t n = file.count();
  table.reserve(n);
  std::string_view record;
  for (uint32_t i = 1; i <= n; ++i) {
    // Polls at records 1, 257, 513 and so on.
    if (i % 256 == 1) run.poll();
    if (!file.view(i, record)) run.check(read_failure(file), "Reading ", name);
    table.add(record.substr(0, std::min(width, record.size())));
  }
  return std::move(table).build();
}

}  // namespace kobrix
