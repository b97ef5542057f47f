#include "fms/work_index.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "core/run.h"
#include "ffs/ffs_records.h"
#include "fms/fms_records.h"
#include "platform/text_file.h"

namespace kobrix {
WorkIndex::WorkIndex(std::string bytes, size_t record_length, size_t number_offset)
    : bytes_(std::move(bytes)), length_(record_length), number_offset_(number_offset) {
  if (length_ == 0) return;
  size_t count = (bytes_.size() + length_ - 1) / length_;
  NameTable::Builder name_table;
  name_table.reserve(static_cast<uint32_t>(count));
  numbers_.reserve(count);
  for (uint32_t n = 1; n <= count; ++n) {
    std::string_view r = record(n);
    name_table.add(r.substr(0, std::min(kEntryNameWidth, r.size())));
    numbers_.push_back(number_offset_ < r.size()
                           ? field_number(r.substr(number_offset_, kFmsNumberWidth))
                           : field_number({}));
  }
  names_ = std::move(name_table).build();
  // A stable counting sort of the record numbers by FMS-file number (a few
  // distinct ones: the groups are found through a hash, then put in order).
  std::unordered_map<uint32_t, uint32_t> group_of;
  for (uint32_t number : numbers_) group_of.emplace(number, 0);
  for (const auto& [number, group] : group_of) group_numbers_.push_back(number);
  std::sort(group_numbers_.begin(), group_numbers_.end());
  for (uint32_t k = 0; k < group_numbers_.size(); ++k) group_of[group_numbers_[k]] = k;
  starts_.assign(group_numbers_.size() + 1, 0);
  std::vector<uint32_t> groups(numbers_.size());
  for (size_t i = 0; i < numbers_.size(); ++i) {
    groups[i] = group_of[numbers_[i]];
    ++starts_[groups[i] + 1];
  }
  for (size_t k = 1; k < starts_.size(); ++k) starts_[k] += starts_[k - 1];
  by_number_.resize(numbers_.size());
  std::vector<uint32_t> fill(starts_.begin(), starts_.end() - 1);
  for (size_t i = 0; i < numbers_.size(); ++i) {
    by_number_[fill[groups[i]]++] = static_cast<uint32_t>(i + 1);
  }
}

std::span<const uint32_t> WorkIndex::records_of(uint32_t number) const {
  auto it = std::lower_bound(group_numbers_.begin(), group_numbers_.end(), number);
  if (it == group_numbers_.end() || *it != number) return {};
  size_t k = static_cast<size_t>(it - group_numbers_.begin());
  return std::span<const uint32_t>(by_number_).subspan(starts_[k], starts_[k + 1] - starts_[k]);
}

std::string_view WorkIndex::record(uint32_t n) const {
  if (n < 1 || length_ == 0) return {};
  size_t offset = static_cast<size_t>(n - 1) * length_;
  if (offset >= bytes_.size()) return {};
  return std::string_view(bytes_).substr(offset, length_);
}

bool WorkIndex::matches(Run& run, RecordFile& file) const {
  if (version_ != run.work_file_version || file.record_length() != length_ ||
      file.byte_size() != bytes_.size()) {
    return false;
  }
  Search search;
  if (run.fs.find_first(run.ffs.work_file, kAttrNormal, search) != kOk) return false;
  const DirEntry& now = search.current();
  // Without an identity from the host the file cannot be told from another.
  return identity_.inode != 0 && now.device == identity_.device && now.inode == identity_.inode &&
         now.size == identity_.size && now.year == identity_.year && now.month == identity_.month &&
         now.day == identity_.day;
}

std::shared_ptr<const WorkIndex> WorkIndex::of(Run& run, RecordFile& file, size_t number_offset) {
  if (!file.is_open()) return std::make_shared<WorkIndex>(std::string(), 0, number_offset);
  std::shared_ptr<const WorkIndex>& kept = run.work_index;
  if (kept && kept->number_offset_ == number_offset && kept->matches(run, file)) return kept;
  kept.reset();  // its memory is free before the file is read again
  // The identity is taken before the bytes are read: a file that replaces
  // this one in between is told from it at the next use.
  Search search;
  DirEntry identity;
  if (run.fs.find_first(run.ffs.work_file, kAttrNormal, search) == kOk) identity = search.current();
  std::string bytes(file.byte_size(), '\0');
  size_t got = 0;
  // Every file found must be in the index: a work file read short would
  // lose the entries of the files after the failure.
  int rc = file.read_bytes(0, bytes.data(), bytes.size(), &got);
  if (rc == kOk && got != bytes.size()) rc = kGeneralFailure;
  run.check(rc, "Reading ", run.ffs.work_file);
  auto index = std::make_shared<WorkIndex>(std::move(bytes), file.record_length(), number_offset);
  index->version_ = run.work_file_version;
  index->identity_ = identity;
  kept = index;
  return kept;
}

}  // namespace kobrix
