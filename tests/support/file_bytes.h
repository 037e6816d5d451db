#pragma once
// File bytes for tests: reading a host file whole, and lines written as the map files write them.
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

// A host file's bytes exactly as stored; empty when it cannot be read.
std::string readFileBytes(const std::filesystem::path& path);

// Each line followed by CR LF.
std::string crlfLines(std::initializer_list<std::string_view> lines);
