// Moving a file to another directory without destroying what is there.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace kobrix {

// Puts a copy of `source` at `destination` for a move, never replacing a
// different file: when `destination` already holds the same bytes (a move
// that an earlier night began), the copy is taken as made; when it holds
// only their first part (a copy that stopped part way), it is made again.
// A copy that fails is removed again where it can be. Returns 0 when
// the copy is there, else the result code with `reason` in words; the source
// is never changed. A different file at the destination gives kFileExists.
int copy_for_move(FileSystem& fs, const std::string& source, const std::string& destination,
                  std::string& reason);

// The text of a move that could not be made:
// "Unable to Move C:\FILES\A.ZIP to D:\OLD\A.ZIP (Error 80, ...)".
std::string unable_to_move(const std::string& source, const std::string& destination, int code,
                           const std::string& reason);

}  // namespace kobrix
