/*
 * Builds and reads the fixed-length records of the FFS files. record_layout turns the settings
 * into the name-record length, and the RecordLayout offsets derived from it place every later
 * field. Name records are made from a name, a location and a date; work records extend a name
 * record's name part, and name_record_from_work cuts it back again. Location and tab records have
 * fixed sizes of their own, and the file-name helpers derive backup and work-file names from the
 * settings.
 */
#include "ffs/ffs_records.h"

#include <algorithm>

#include "platform/text.h"

namespace kobrix {

RecordLayout record_layout(const Settings& settings) {
  RecordLayout layout;
  layout.rfm = settings.MAKERFM;
  layout.cdrom = settings.cdrom();
  // RFM style with a CD-ROM drive gives 21 + 1 = 22 bytes.
  layout.name_length = (layout.rfm ? 21 : 18) + (layout.cdrom ? 1 : 0);
  return layout;
}

std::string location_field(uint32_t location) {
  std::string digits = std::to_string(location);
  // More than four digits keep the last four: 12345 becomes "2345".
  if (digits.size() >= kLocationWidth) return digits.substr(digits.size() - kLocationWidth);
  return std::string(kLocationWidth - digits.size(), ' ') + digits;
}

uint32_t location_of(std::string_view record) {
  uint32_t location = 0;
  // Non-digits are skipped, so "   7" reads as 7 and an all-blank field as 0; a short record stops
  // early.
  for (size_t i = kLocationOffset; i < kLocationOffset + kLocationWidth && i < record.size(); ++i) {
    char c = record[i];
    if (c >= '0' && c <= '9') location = location * 10 + static_cast<uint32_t>(c - '0');
  }
  return location;
}

std::string date_added_field(const DateTime& date) {
  // The clamp keeps the year byte in 0..255: 2300 is stored as 2203, byte 255.
  int year = std::clamp(date.year, kDateAddedBaseYear, kDateAddedBaseYear + 255);
  std::string field(kDateAddedWidth, ' ');
  field[0] = static_cast<char>(year - kDateAddedBaseYear);
  // Months 1..12 become bytes 32..43, and days 1..31 become 32..62.
  field[1] = static_cast<char>(date.month + 31);
  field[2] = static_cast<char>(date.day + 31);
  return field;
}

std::string make_name_record(const RecordLayout& layout, std::string_view name, uint32_t location,
                             const DateTime& today, char cdrom_flag) {
  std::string record(layout.name_length, ' ');
  record.replace(kNameOffset, kNameWidth, fit(upper(name), kNameWidth));
  record.replace(kLocationOffset, kLocationWidth, location_field(location));
  if (layout.rfm) record.replace(kDateAddedOffset, kDateAddedWidth, date_added_field(today));
  if (layout.cdrom) record[layout.name_cdrom_offset()] = cdrom_flag;
  // The last two bytes become CR LF, after the CD-ROM flag at L-3.
  record.replace(layout.name_length - 2, 2, kRecordEnd);
  return record;
}

std::string make_work_record(const RecordLayout& layout, std::string_view name_record,
                             std::string_view size, std::string_view date, char cdrom_flag) {
  std::string record;
  record.reserve(layout.work_length());
  record.append(name_record.substr(0, layout.name_part()));
  // A short name record is padded with blanks, so the size always starts at name_part().
  record.resize(layout.name_part(), ' ');
  record.append(fit(size, kSizeWidth));
  record.append(fit(date, kDateWidth));
  if (layout.cdrom) record.push_back(cdrom_flag);
  // With L = 21 and no CD-ROM: 19 + 9 + 8 + 3 + 2 = 41, which is work_length().
  record.append(kFirstFmsNumber);
  record.append(kRecordEnd);
  return record;
}

std::string name_record_from_work(const RecordLayout& layout, std::string_view work_record) {
  std::string record(work_record.substr(0, layout.name_part()));
  record.resize(layout.name_part(), ' ');
  if (layout.cdrom) {
    size_t flag = layout.work_cdrom_offset();
    // A work record too short to hold the flag gives 'F'.
    record.push_back(flag < work_record.size() ? work_record[flag] : 'F');
  }
  record.append(kRecordEnd);
  return record;
}

std::string make_location_record(std::string_view directory) {
  // 63 + 1 + 2 makes the 66 bytes of kLocationRecordLength.
  return fit(directory, kDirectoryWidth) + "." + std::string(kRecordEnd);
}

std::string location_directory(std::string_view record) {
  return trim(record.substr(0, kDirectoryWidth));
}

std::string encode_tab_record(const std::array<int16_t, kTabSlots>& slots) {
  std::string record(kTabRecordLength, '\0');
  for (size_t k = 0; k < kTabSlots; ++k) {
    // A negative slot is stored in two's complement: -1 becomes bytes 0xFF 0xFF.
    auto value = static_cast<uint16_t>(slots[k]);
    record[2 * k] = static_cast<char>(value & 0xff);
    record[2 * k + 1] = static_cast<char>(value >> 8);
  }
  return record;
}

std::string backup_name(std::string_view file) {
  // An unset index file gets no backup name.
  if (file.empty()) return {};
  PathParts parts = split_path_copy(file, true);
  return parts.directory + parts.base + ".BAK";
}

std::string work_file_name(const Settings& settings) {
  PathParts parts = split_path_copy(settings.NAMEFILE, true);
  if (settings.WORKDIR.empty()) return parts.directory + parts.base + ".WRK";
  std::string directory = settings.WORKDIR;
  // A WORKDIR without a trailing backslash gets one; an empty WORKDIR already returned above, so
  // back() has a character to read.
  if (directory.back() != '\\') directory += '\\';
  return directory + parts.base + ".WRK";
}

FfsNames ffs_file_names(const Settings& settings) {
  FfsNames names;
  names.name_backup = backup_name(settings.NAMEFILE);
  names.location_backup = backup_name(settings.LOCATIONFILE);
  names.tab_backup = backup_name(settings.TABFILE);
  names.work_file = work_file_name(settings);
  return names;
}

}  // namespace kobrix
