/*
 * Tests for the fixed-width index records and the file names derived from the settings. The first
 * test builds name and work records for each combination of the RFM date field and the CD-ROM
 * flag, then reads the name record and location back out of the work record. The other tests check
 * how fields are cut and padded, how the date-added field is clamped, the byte order of the tab
 * record, and how backup and work file names are made.
 */
#include "ffs/ffs_records.h"

#include <gtest/gtest.h>

namespace kobrix {
namespace {

const DateTime kMay3rd1994{1994, 5, 3, 12, 0, 0};

TEST(FfsRecords, LayoutsOfTheFourConfigurations) {
  struct Case {
    size_t length;
    bool rfm, cdrom;
    std::string name_record, work_record;
  };
  // name "readme.txt" in location 7, 1234 bytes, 01/03/95, on a CD-ROM ("T")
  const Case cases[] = {
      {18, false, false, "README.TXT     7\r\n", "README.TXT     71234     01/03/95001\r\n"},
      {21, true, false, "README.TXT     7.$\"\r\n", "README.TXT     7.$\"1234     01/03/95001\r\n"},
      {19, false, true, "README.TXT     7T\r\n", "README.TXT     71234     01/03/95T001\r\n"},
      {22, true, true, "README.TXT     7.$\"T\r\n",
       "README.TXT     7.$\"1234     01/03/95T001\r\n"},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.MAKERFM = c.rfm;
    // Setting any CDROMDRIVE adds the flag column; the 'T' flag itself is passed in explicitly, so
    // the drive letter need not match anything.
    if (c.cdrom) settings.CDROMDRIVE = {"E"};
    RecordLayout layout = record_layout(settings);
    // The name record grows by 3 bytes for the RFM date field and 1 for the CD-ROM flag: 18, 21,
    // 19 and 22.
    EXPECT_EQ(layout.name_length, c.length);
    std::string name = make_name_record(layout, "readme.txt", 7, kMay3rd1994, 'T');
    EXPECT_EQ(name, c.name_record);
    std::string work = make_work_record(layout, name, "1234", "01/03/95", 'T');
    EXPECT_EQ(work, c.work_record);
    EXPECT_EQ(work.size(), layout.work_length());
    // The FMS number "001" comes after the date, and after the flag when there is one;
    // fms_number_offset must find it in all four layouts.
    EXPECT_EQ(work.substr(layout.fms_number_offset(), 3), "001");
    EXPECT_EQ(name_record_from_work(layout, work), name);
    EXPECT_EQ(location_of(work), 7u);
  }
}

TEST(FfsRecords, FieldsAreCutAndPadded) {
  RecordLayout plain{18, false, false};
  // The name field is 12 columns and the location is right-aligned in 4, so "LONG_NAME.ZIP" loses
  // its last character and 12 + 4 + "\r\n" gives 18.
  EXPECT_EQ(make_name_record(plain, "LONG_NAME.ZIP", 1234, kMay3rd1994, 'F'),
            "LONG_NAME.ZI1234\r\n");
  EXPECT_EQ(make_name_record(plain, "A", 0, kMay3rd1994, 'F'), "A              0\r\n");
  // A location field of blanks only reads as location 0.
  EXPECT_EQ(location_of("A               \r\n"), 0u);

  std::string location = make_location_record("C:\\FILES\\UTIL\\");
  ASSERT_EQ(location.size(), kLocationRecordLength);
  EXPECT_EQ(location.substr(63), ".\r\n");
  EXPECT_EQ(location_directory(location), "C:\\FILES\\UTIL\\");
  // A 70-character directory is longer than the field, yet the record keeps its fixed length.
  EXPECT_EQ(make_location_record(std::string(70, 'D')).size(), kLocationRecordLength);
}

TEST(FfsRecords, DateAddedFieldIsClampedToItsYears) {
  EXPECT_EQ(date_added_field({1994, 5, 3}), ".$\"");
  EXPECT_EQ(date_added_field({1900, 1, 1})[0], '\0');
  EXPECT_EQ(static_cast<unsigned char>(date_added_field({2300, 12, 31})[0]), 255);
}

TEST(FfsRecords, TabRecordHoldsLowSixteenBitsLowByteFirst) {
  std::array<int16_t, kTabSlots> slots{};
  slots.fill(1);
  slots[0] = 0x1234;
  // 40000 does not fit in an int16, so the slot holds 40000 - 65536 = -25536. Slot 35 is stored at
  // bytes 70 and 71.
  slots[35] = -25536;  // record 40000
  std::string record = encode_tab_record(slots);
  ASSERT_EQ(record.size(), kTabRecordLength);
  EXPECT_EQ(record.substr(0, 4), std::string("\x34\x12\x01\x00", 4));
  EXPECT_EQ(static_cast<int16_t>(static_cast<uint8_t>(record[70]) |
                                 (static_cast<uint8_t>(record[71]) << 8)),
            static_cast<int16_t>(40000 - 65536));
}

TEST(FfsRecords, BackupAndWorkFileNames) {
  Settings settings;
  settings.NAMEFILE = "C:\\BBS\\FIDX.DEF";
  settings.LOCATIONFILE = "LIDX.DEF";
  settings.TABFILE = "";
  FfsNames names = ffs_file_names(settings);
  // The backup name keeps the path, swaps the extension for .BAK and is upper-cased. An empty
  // TABFILE gives an empty backup name.
  EXPECT_EQ(names.name_backup, "C:\\BBS\\FIDX.BAK");
  EXPECT_EQ(names.location_backup, "LIDX.BAK");
  EXPECT_EQ(names.tab_backup, "");
  EXPECT_EQ(names.work_file, "C:\\BBS\\FIDX.WRK");
  settings.WORKDIR = "D:\\TMP";
  // With WORKDIR set, the work file takes NAMEFILE's base name in WORKDIR; a trailing "\" is not
  // doubled.
  EXPECT_EQ(work_file_name(settings), "D:\\TMP\\FIDX.WRK");
  settings.WORKDIR = "D:\\TMP\\";
  EXPECT_EQ(work_file_name(settings), "D:\\TMP\\FIDX.WRK");
  EXPECT_EQ(backup_name("c:fidx.def"), "C:FIDX.BAK");
}

}  // namespace
}  // namespace kobrix
