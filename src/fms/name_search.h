// The name search: finds the record of an FMS entry among the records of the
// name file or the work file, both sorted by name, with the tab record's
// bounds, a binary phase and a linear phase. The result is exactly the record
// that probing and then reading records in order would give; the linear phase
// is answered from an index of the names instead of reading records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kobrix {

class Run;
class RecordFile;

inline constexpr size_t kEntryNameWidth = 12;

// The names of a record file by record number (from 1), each cut or padded
// to a fixed width, with an index that finds the first record at or after a
// given number whose name equals a key. The index orders the records by name
// and number and finds a name's run of records through a hash table; it is
// made with the table (by Builder::build), so a table never changes once
// made and may be read from several threads at once.
class NameTable {
 public:
  // Collects the names of the records in order, then makes the table.
  class Builder {
   public:
    explicit Builder(size_t width = kEntryNameWidth) : width_(width) {}
    // Makes room for `count` names.
    void reserve(uint32_t count) { names_.reserve(static_cast<size_t>(count) * width_); }
    // Appends the name of the next record.
    void add(std::string_view name);
    NameTable build() &&;

   private:
    size_t width_;
    uint32_t count_ = 0;
    std::string names_;
  };

  // A table of no names.
  explicit NameTable(size_t width = kEntryNameWidth) : width_(width) {}
  size_t width() const { return width_; }
  uint32_t count() const { return count_; }
  // The name of record n; empty when n is not a record.
  std::string_view name(int64_t n) const;
  // The first record numbered `from` or higher whose name equals `key`
  // (compared over the width, `key` cut or padded); 0 when there is none.
  uint32_t first_from(std::string_view key, int64_t from) const;

  // A name's records: positions first .. first + count - 1 of the order.
  struct Span {
    uint32_t first = 0;
    uint32_t count = 0;  // 0: no record has the name (and an empty slot)
  };
  // The records named `key` (compared as for first_from), found once for
  // several questions.
  Span span(std::string_view key) const;
  // The first record of `span` numbered `from` or higher; 0 when there is none.
  uint32_t first_in(Span span, int64_t from) const;
  // Whether the names stand in byte order, record by record.
  bool sorted() const { return sorted_; }

 private:
  // `names` holds `count` names of `width` bytes each.
  NameTable(size_t width, uint32_t count, std::string names);
  void build_index();
  Span span_of(std::string_view fitted_key) const;
  // Record number at position i (from 0) of the order by (name, number).
  uint32_t at(uint32_t i) const { return sorted_ ? i + 1 : order_[i]; }

  size_t width_;
  uint32_t count_ = 0;
  std::string names_;  // count_ * width_ bytes
  // The order by (name, number); left empty when the names are sorted (the
  // order is then the records' own).
  std::vector<uint32_t> order_;
  std::vector<Span> slots_;  // open addressing, a power of two long
  bool sorted_ = true;
};

// Reads the first `width` characters of every record of the open record
// file `name`. Polls the keyboard before every 256 records. A record that
// cannot be read stops the run (Run::fatal()).
NameTable read_names(Run& run, RecordFile& file, std::string_view name,
                     size_t width = kEntryNameWidth);

enum class NameSearch {
  kVerification,  // name file; compared with the whole line; linear phase
                  // from the last probe on
  kReindexing,    // work file; compared with the trimmed name; linear phase
                  // over the whole file
  kAnalysis,      // work file; compared with the whole line; linear phase
                  // over the whole file; without a tab record only that
};

// The 16-bit signed slot k (1-36, for "0"-"9" and "A"-"Z") of a tab record of
// at least 72 bytes.
int tab_slot(std::string_view tab, int k);

// Searches `names` for the 12-character name that begins `line` (an FMS main
// line; the key is its first 12 characters, blank-padded). `tab` is the tab
// record of this run (empty or shorter than 72 bytes: no bounds). A slot that
// reads below 1 gives no bound. `poll` is called before every record probed.
// Returns the record number, 0 when the name is not found.
uint32_t name_search(const NameTable& names, std::string_view line, NameSearch variant,
                     std::string_view tab, const std::function<void()>& poll = {});

}  // namespace kobrix
