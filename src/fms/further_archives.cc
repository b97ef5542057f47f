/*
 * Maps an upper-case archive extension to the setting that holds its archiver command, and returns
 * that setting only when it holds something besides blanks.
 */
#include "fms/further_archives.h"

#include "platform/text.h"

namespace kobrix {

const std::string* further_archive_command(const Settings& s, std::string_view extension) {
  const std::string* command = nullptr;
  if (extension == "LZH" || extension == "LHA") {
    command = &s.LZHCOMMAND;
  } else if (extension == "ARJ") {
    command = &s.ARJCOMMAND;
  } else if (extension == "RAR") {
    command = &s.RARCOMMAND;
  } else if (extension == "ZOO") {
    command = &s.ZOOCOMMAND;
  } else if (extension == "7Z") {
    command = &s.SEVENZIPCOMMAND;
  }
  // A command of blanks only counts as unset; LZH and LHA share LZHCOMMAND.
  return command != nullptr && !trim(*command).empty() ? command : nullptr;
}

}  // namespace kobrix
