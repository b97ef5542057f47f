// The archivers built into the command runner: PKUNZIP, PKXARC and PKUNPAK;
// LHA, ARJ, UNRAR, ZOO and 7Z for the further formats.
//
//   PKUNZIP ARCHIVE MEMBER     (likewise PKXARC for ARC, PKUNPAK for PAK)
//   ARJ [e|x] ARCHIVE MEMBER   (likewise LHA for LZH and LHA, UNRAR for RAR,
//                               ZOO for ZOO, 7Z for 7-Zip)
//
// Extracts the one member whose name equals MEMBER (without regard to case)
// into the command's current directory, replacing a file of that name; words
// beginning with "-" or "/" are options and ignored. ARCHIVE without an
// extension gets the archiver's own (.ZIP, .ARC, .PAK, .LZH, .ARJ, .RAR, .ZOO,
// .7Z); a relative ARCHIVE is
// taken from the current directory. The member is decoded in memory and
// written under a temporary name that is then renamed over the target, so a
// failure never leaves a partial file. A member larger than 1 MiB, one that
// fails its CRC, an encrypted one or one in a method not decoded here is not
// extracted. The commands show nothing; they return 0 on success and
// non-zero otherwise.
//
// The analysis does not need the file: when a description file's command is
// one of these archivers, it takes the member's bytes from the archiver's
// extractor straight away (builtin_extraction), which is what the command
// would have written.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/archive_member.h"
#include "platform/command_runner.h"

namespace kobrix {

// Decodes the member whose name equals the name given (without regard to
// case) from an archive; extract_zip_member is one.
using MemberExtractor = ExtractStatus (*)(File& archive, std::string_view member,
                                          ExtractedMember& extracted);

// One built-in archiver: its command name, the extension an archive named
// without one gets, and its extractor. A new archiver is one more entry of
// builtin_archivers().
struct BuiltinArchiver {
  std::string_view command;            // "PKUNZIP"
  std::string_view default_extension;  // ".ZIP"
  MemberExtractor extract;
  // Takes a command letter first, as in "ARJ e ARCHIVE MEMBER": an "e" or
  // "x" before two more words is passed over.
  bool command_letter = false;
};

// Every built-in archiver, in the order registered.
std::span<const BuiltinArchiver> builtin_archivers();

// Registers each of builtin_archivers() under its command name.
void register_archive_commands(BuiltinRegistry& registry);

// What a command line that runs a built-in archiver asks of it: the archive
// (as the archiver resolves it from `current_directory`) and the member.
struct BuiltinExtraction {
  const BuiltinArchiver* archiver = nullptr;
  std::string archive_path;
  std::string member;
};

// The built-in extraction a command line stands for, when its program is a
// built-in archiver (named as the registry finds it) and it redirects
// nothing but output to NUL; nothing otherwise, or when the command would
// fail for want of words.
std::optional<BuiltinExtraction> builtin_extraction(const CommandLine& command,
                                                    const std::string& current_directory);

// The file name the archivers write a member stored as `stored` under: its
// name without any directory part, upper-cased as DOS stores it; empty when
// that is no usable name (nothing left, "." or "..", a drive, wildcards,
// control characters).
std::string extracted_file_name(std::string_view stored);

}  // namespace kobrix
