// The FFS files: the name file, the location file, the FFS work file and the
// tab file. Every record of the first three ends in CR LF, so each file is
// both a file of fixed-length records (record n at (n - 1) * length) and a
// text file of equal-length lines. Offsets below are 0-based.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_names.h"
#include "core/settings.h"
#include "platform/clock.h"

namespace kobrix {

// Name record: L bytes (18 plain, 21 RFM, one more with CD-ROM drives).
inline constexpr size_t kNameOffset = 0;
inline constexpr size_t kNameWidth = 12;  // NAME.EXT, upper case, blank-padded
inline constexpr size_t kLocationOffset = 12;
inline constexpr size_t kLocationWidth = 4;  // right-aligned, leading blanks
inline constexpr size_t kDateAddedOffset = 16;
inline constexpr size_t kDateAddedWidth = 3;  // RFM: year - 1948, month + 31, day + 31
inline constexpr int kDateAddedBaseYear = 1948;

// Location record: the directory padded to 63, ".", CR LF.
inline constexpr size_t kDirectoryWidth = 63;
inline constexpr size_t kLocationRecordLength = 66;
// Location numbers fit the 4-column field.
inline constexpr size_t kMaxLocations = 9999;

// Tab file: one record of 36 little-endian 16-bit slots, no line end.
inline constexpr size_t kTabSlots = 36;
inline constexpr size_t kTabRecordLength = 72;
inline constexpr std::string_view kTabCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Work record fields after the name part.
inline constexpr size_t kSizeWidth = 9;
inline constexpr size_t kDateWidth = 8;  // MM/DD/YY
inline constexpr size_t kFmsNumberWidth = 3;
inline constexpr std::string_view kFirstFmsNumber = "001";
inline constexpr std::string_view kRecordEnd = "\r\n";

// The layout of the name and work records for one run.
struct RecordLayout {
  size_t name_length = 18;  // L
  bool rfm = false;         // date-added field present
  bool cdrom = false;       // CD-ROM flag present

  // Name, location number and (RFM) date-added field.
  size_t name_part() const { return name_length - (cdrom ? 3 : 2); }
  // The CD-ROM flag in the name record.
  size_t name_cdrom_offset() const { return name_length - 3; }
  size_t work_length() const { return name_length + 20; }
  size_t size_offset() const { return name_part(); }
  size_t date_offset() const { return size_offset() + kSizeWidth; }
  size_t work_cdrom_offset() const { return date_offset() + kDateWidth; }
  size_t fms_number_offset() const { return work_cdrom_offset() + (cdrom ? 1 : 0); }
};

// The layout the settings give: name records of 18 bytes, 21 with MAKERFM,
// one more with CD-ROM drives (CDROMDRIVE).
RecordLayout record_layout(const Settings& settings);

// "   7": the location number right-aligned in 4 columns.
std::string location_field(uint32_t location);
// The location number in a name or work record; blanks read as 0.
uint32_t location_of(std::string_view record);

// The three date-added bytes for a date. Years outside the 256 the field can
// hold are clamped to its first or last year.
std::string date_added_field(const DateTime& date);

// A name record for `name` (upper-cased, cut to 12) in `location`, with the
// date-added field of `today` in RFM style and the CD-ROM flag `cdrom_flag`
// when the layout has one.
std::string make_name_record(const RecordLayout& layout, std::string_view name, uint32_t location,
                             const DateTime& today, char cdrom_flag);

// A work record: the name part of `name_record`, the size text (left-aligned
// in 9), the date text (8), the CD-ROM flag, the FMS-file number "001".
std::string make_work_record(const RecordLayout& layout, std::string_view name_record,
                             std::string_view size, std::string_view date, char cdrom_flag);

// The name record a work record gives: its name part, its CD-ROM flag, CR LF.
std::string name_record_from_work(const RecordLayout& layout, std::string_view work_record);

// A location record for `directory` (cut at 63).
std::string make_location_record(std::string_view directory);
// The directory a location record (or its text line) holds: the first 63
// characters without leading and trailing blanks.
std::string location_directory(std::string_view record);

// The tab record: 36 slots, each low byte first.
std::string encode_tab_record(const std::array<int16_t, kTabSlots>& slots);

// Backup of an index file: its drive and directory, base name, ".BAK";
// empty for an empty name.
std::string backup_name(std::string_view file);
// The FFS work file: WORKDIR + "\" (or the directory of NAMEFILE) + base name
// of NAMEFILE + ".WRK".
std::string work_file_name(const Settings& settings);
// The backup and work-file names of a run.
FfsNames ffs_file_names(const Settings& settings);

}  // namespace kobrix
