/*
 * Reads an exact stretch of an archive by repeating partial reads, and compares member names with
 * ASCII letters folded to upper case.
 */
#include "archive/archive_member.h"

namespace kobrix {

// read_at may return fewer bytes than asked, so the loop keeps reading after `done`. A read that
// returns zero bytes means the file ended first. On either failure `out` is left empty, and with n
// = 0 nothing is read.
ExtractStatus read_exact(File& file, uint64_t offset, size_t n, std::string& out) {
  out.resize(n);
  size_t done = 0;
  while (done < n) {
    size_t got = 0;
    if (file.read_at(offset + done, out.data() + done, n - done, &got) != kOk) {
      out.clear();
      return ExtractStatus::kReadError;
    }
    if (got == 0) {
      out.clear();
      return ExtractStatus::kDamaged;
    }
    done += got;
  }
  return ExtractStatus::kExtracted;
}

bool same_member_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only 'a' to 'z' are folded, so "readme.txt" equals "README.TXT" while bytes above 127 must
    // match exactly.
    char x = a[i] >= 'a' && a[i] <= 'z' ? static_cast<char>(a[i] - 32) : a[i];
    char y = b[i] >= 'a' && b[i] <= 'z' ? static_cast<char>(b[i] - 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

}  // namespace kobrix
