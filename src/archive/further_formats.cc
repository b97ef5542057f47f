/*
 * Maps a path's extension to one of the further archive formats and sends a member listing to that
 * format's lister.
 */
#include "archive/further_formats.h"

#include "archive/arj_extract.h"
#include "archive/library_formats.h"
#include "archive/zoo_extract.h"

namespace kobrix {

std::optional<ArchiveFormat> further_format_of(std::string_view path) {
  // The last of ".", "\\", "/" and ":" is found. If that character is not a dot, the name's final
  // part has no extension, so "dir.d/file" gives nothing.
  size_t dot = path.find_last_of(".\\/:");
  if (dot == std::string_view::npos || path[dot] != '.') return std::nullopt;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) {
    // The extension is upper-cased for ASCII letters only, so "lha" and "LhA" both match "LHA".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  if (extension == "LZH" || extension == "LHA") return ArchiveFormat::kLzh;
  if (extension == "ARJ") return ArchiveFormat::kArj;
  if (extension == "RAR") return ArchiveFormat::kRar;
  if (extension == "ZOO") return ArchiveFormat::kZoo;
  if (extension == "7Z") return ArchiveFormat::kSevenZip;
  return std::nullopt;
}

std::vector<std::string> list_further_members(File& archive, ArchiveFormat format) {
  switch (format) {
    case ArchiveFormat::kLzh:
      return list_lzh_members(archive);
    case ArchiveFormat::kArj:
      return list_arj_members(archive);
    case ArchiveFormat::kRar:
      return list_rar_members(archive);
    case ArchiveFormat::kZoo:
      return list_zoo_members(archive);
    case ArchiveFormat::kSevenZip:
      return list_7z_members(archive);
    // These formats have no lister here and yield an empty list.
    case ArchiveFormat::kZip:
    case ArchiveFormat::kArcStyle:
      break;
  }
  return {};
}

}  // namespace kobrix
