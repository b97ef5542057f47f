/*
 * Classifies FMS lines and derives column widths from a line length or from the settings. It also
 * decides the layout from an old file's first line, names the working files of an FMS file, and
 * re-cuts lines between widths. recut_line_into builds its output from append_columns calls in a
 * fixed order: the 33 front columns, then the description, then extra and category (or dotted
 * fillers for a header). The result therefore always has to.line_length() characters.
 */
#include "fms/fms_format.h"

#include <algorithm>

#include "core/run.h"
#include "platform/text.h"

namespace kobrix {

namespace {
// Negative settings become 0 before they are used as sizes.
size_t non_negative(long v) {
  return v > 0 ? static_cast<size_t>(v) : 0;
}

// Gives width-1 blanks closed by "."; a zero width gives nothing, so an absent column adds no
// characters.
std::string dotted(size_t width) {
  if (width == 0) return {};
  return std::string(width - 1, ' ') + ".";
}
}  // namespace

bool is_header_line(std::string_view line) {
  return line.substr(0, 4) == "\\FMS";
}

LineKind line_kind(std::string_view line) {
  if (is_header_line(line)) return LineKind::kHeader;
  if (!line.empty() && line[0] == ' ') return LineKind::kExtended;
  return LineKind::kMain;
}

FmsWidths widths_for_line_length(const Settings& s, int line_length) {
  FmsWidths w;
  w.extra = non_negative(s.FMSEXTRA);
  w.category = non_negative(s.FMSCATLEN);
  // The sum is computed in long so that a short line goes negative and then clamps: L=20 with
  // extra 5 and category 2 gives 20-33-5-2 = -20, so D = 0.
  w.description = non_negative(long(line_length) - 33 - long(w.extra) - long(w.category));
  return w;
}

FmsWidths configured_widths(const Settings& s) {
  FmsWidths w;
  w.description = non_negative(s.FMSDESCLEN);
  w.extra = non_negative(s.FMSEXTRA);
  w.category = non_negative(s.FMSCATLEN);
  return w;
}

int new_line_length(const Settings& s) {
  return 33 + s.FMSDESCLEN + s.FMSEXTRA + s.FMSCATLEN;
}

void apply_header_check(std::string_view first_line, std::string& fms_format) {
  // The clear comes first, so a header that also holds " TOP " or " NOSORT" ends up as the whole
  // line; for example, "\FMS TOP NOSORT" is kept.
  if (is_header_line(first_line)) fms_format.clear();
  if (first_line.find(" TOP ") != std::string_view::npos ||
      first_line.find(" NOSORT") != std::string_view::npos) {
    fms_format = std::string(first_line);
  }
}

bool same_file(FileSystem& fs, std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  // A case-blind match of the names settles it without a host lookup.
  if (upper(a) == upper(b)) return true;
  std::string host = fs.host_path(a);
  // An empty host path for `a` never matches, so two names that both fail to resolve do not count
  // as the same file.
  return !host.empty() && host == fs.host_path(b);
}

FmsNames fms_names(Run& run, std::string_view fms_file) {
  const Settings& s = run.settings;
  FmsNames names;
  PathParts own = split_path_copy(fms_file, true);
  names.backup = own.directory + own.base + ".BAK";
  // WORKDIR is joined with a backslash added; the file's own directory is used as split_path_copy
  // gives it.
  std::string work_dir = s.WORKDIR.empty() ? own.directory : s.WORKDIR + "\\";
  names.srt = work_dir + own.base + ".SRT";
  names.ext = work_dir + own.base + ".EXT";
  names.wrk = work_dir + own.base + ".WRK";
  // If .WRK would be the FFS work file, the merged-entry file takes .MRG so the two do not
  // overwrite each other.
  if (same_file(run.fs, names.wrk, run.ffs.work_file)) names.wrk = work_dir + own.base + ".MRG";
  if (!s.FMSALPHA.empty()) {
    PathParts alpha = split_path_copy(s.FMSALPHA, true);
    names.alpha_backup = alpha.directory + alpha.base + ".BAK";
  }
  return names;
}

std::string columns(std::string_view line, size_t column, size_t width) {
  // Column 0 is treated as column 1.
  size_t start = column > 0 ? column - 1 : 0;
  // When the line ends before the column, the whole width is blanks.
  if (start >= line.size()) return std::string(width, ' ');
  return fit(line.substr(start, width), width);
}

namespace {
// Appends `width` characters of `line` from `column` (1-based) on, cut or
// padded with blanks to `field` characters (columns() then fit()).
void append_columns(std::string& out, std::string_view line, size_t column, size_t width,
                    size_t field) {
  size_t start = column > 0 ? column - 1 : 0;
  std::string_view part = start < line.size() ? line.substr(start, width) : std::string_view();
  // Cutting to `field` and then padding appends exactly `field` characters, whatever the width or
  // line length.
  part = part.substr(0, field);
  out.append(part);
  out.append(field - part.size(), ' ');
}
}  // namespace

void recut_line_into(std::string& out, std::string_view line, LineKind kind, const FmsWidths& from,
                     const FmsWidths& to) {
  out.clear();
  append_columns(out, line, 1, 33, 33);
  if (kind == LineKind::kMain) {
    // A main line reads the old description width and cuts or pads it to the new one, so extra and
    // category then start at their new columns.
    append_columns(out, line, kDescriptionColumn, from.description, to.description);
  } else {
    // Extended and header lines read the new width straight from column 34, so widening pulls in
    // what followed the old description.
    append_columns(out, line, kDescriptionColumn, to.description, to.description);
  }
  if (kind == LineKind::kHeader) {
    out += dotted(to.extra);
    out += dotted(to.category);
  } else {
    // The old extra and category start right after the old description.
    size_t extra_column = kDescriptionColumn + from.description;
    append_columns(out, line, extra_column, from.extra, to.extra);
    append_columns(out, line, extra_column + from.extra, from.category, to.category);
  }
}

std::string recut_line(std::string_view line, LineKind kind, const FmsWidths& from,
                       const FmsWidths& to) {
  std::string out;
  recut_line_into(out, line, kind, from, to);
  return out;
}

}  // namespace kobrix
