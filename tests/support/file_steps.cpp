/*
 * Adds line writing and file removal on top of the platform's file functions, reporting failures
 * the same way.
 */
#include "support/file_steps.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_names.h"

bool writeLine(Platform& platform, OutputFile& file, std::string_view line) {
  if (!writeBytes(platform, file, line)) return false;
  return writeBytes(platform, file, "\r\n");
}

bool removeFile(Platform& platform, std::string_view dosName) {
  // Recorded before the name is resolved, so a failed removal leaves its name here too.
  platform.files.lastOpenedName = std::string(dosName);
  const ResolvedName resolved = resolveDosName(platform.files, dosName, false);
  if (resolved.error != 0) return failFileOperation(platform, resolved.error);
  // Tested before unlink, whose own error for a directory would map to a different number.
  if (isHostDirectory(resolved.hostPath)) return failFileOperation(platform, FileNotFound);
  if (unlink(resolved.hostPath.c_str()) != 0)
    return failFileOperation(platform, errorNumberForErrno(errno));
  return true;
}
