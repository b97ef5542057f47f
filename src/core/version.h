// The version, set once by the build (project VERSION in CMakeLists.txt),
// and the texts of the run that carry it: the full number for --version,
// major.minor on the banner and in the log's first and last lines.
#pragma once

#include <string_view>

#if !defined(KOBRIX_VERSION) || !defined(KOBRIX_VERSION_MAJOR_MINOR)
#error "the build defines KOBRIX_VERSION and KOBRIX_VERSION_MAJOR_MINOR"
#endif

namespace kobrix {

inline constexpr std::string_view kVersion = KOBRIX_VERSION;  // "3.0.0"
inline constexpr std::string_view kBannerLine =
    "KOBRIX v" KOBRIX_VERSION_MAJOR_MINOR " * TEVO FMS/FFS Manager";
inline constexpr std::string_view kBeginLine = "Begin KOBRIX version " KOBRIX_VERSION_MAJOR_MINOR;
inline constexpr std::string_view kEndLine = "End KOBRIX version " KOBRIX_VERSION_MAJOR_MINOR;

}  // namespace kobrix
