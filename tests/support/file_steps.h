#pragma once
// File steps only tests take: the programs write whole lines and never remove a file by its DOS
// name.
#include <string_view>

#include "platform/platform.h"

// Writes `line` and CR LF.
bool writeLine(Platform& platform, OutputFile& file, std::string_view line);
// Removes the file named; a directory is no file (53), other failures as the host reports them.
bool removeFile(Platform& platform, std::string_view dosName);
