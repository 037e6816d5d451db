#pragma once
// Test names for parameterised cases that carry a `name` text: letters and digits kept, every
// other character an underscore.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
  std::string name = info.param.name;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
}
