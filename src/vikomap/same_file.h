#pragma once
// Outputs that would be written over an input: two names of one file (the same device and
// inode, through links too) are refused before anything is written.
#include <filesystem>
#include <vector>

// True when both names exist and are one file.
bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Throws VikomapFailure when `output` is one of `inputs`.
void refuseInputAsOutput(const std::filesystem::path& output,
                         const std::vector<std::filesystem::path>& inputs);
