// What the FMS phases read from the FFS work file, kept from one FMS file to
// the next: the records, the index of their names for the name search, and
// each record's FMS-file number. The analysis and the merge of every FMS file
// read the whole work file; with the index they read it once. Within the FMS
// phases only commands (sorters, archivers) could change the work file behind
// the run's back, so a kept index is used again while the run has not written
// the work file since (Run::work_file_version) and the file is still the same
// file (device and inode) with the same length and date; otherwise the file
// is read anew.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fms/name_search.h"
#include "platform/file_system.h"

namespace kobrix {

class Run;
class RecordFile;

class WorkIndex {
 public:
  // The index of the run's work file (Run::ffs.work_file) open as `file`
  // (work records; the FMS-number field at byte `number_offset`): the one
  // kept in the run when the file has not changed since it was made, else one
  // made now and kept. A file that is not open gives an empty index. Reading
  // stops at the first failure: the records after it are not there.
  static std::shared_ptr<const WorkIndex> of(Run& run, RecordFile& file, size_t number_offset);

  // Made from the bytes of a work file.
  WorkIndex(std::string bytes, size_t record_length, size_t number_offset);

  uint32_t count() const { return static_cast<uint32_t>(numbers_.size()); }
  // Record n from 1 (a short last record short); empty when n is not a record.
  std::string_view record(uint32_t n) const;
  // The names (the first 12 characters of every record).
  const NameTable& names() const { return names_; }
  // The records whose FMS-number field reads as `number` (0 when it has
  // none), in record order.
  std::span<const uint32_t> records_of(uint32_t number) const;

 private:
  // Whether the work file open as `file` is the one the index was made from.
  bool matches(Run& run, RecordFile& file) const;

  uint64_t version_ = 0;
  DirEntry identity_;
  std::string bytes_;
  size_t length_;
  size_t number_offset_;
  NameTable names_;
  std::vector<uint32_t> numbers_;
  // The record numbers grouped by FMS-file number, each group in record
  // order; group k (by number) is by_number_[starts_[k] .. starts_[k + 1]).
  std::vector<uint32_t> by_number_;
  std::vector<uint32_t> group_numbers_;  // the FMS-file number of each group, rising
  std::vector<uint32_t> starts_;
};

}  // namespace kobrix
