#pragma once
// Whole pages compared with committed reference pictures at zero tolerance.
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

// The reference picture NAME.png in tests/fixtures/pages.
std::filesystem::path referencePng(std::string_view name);
// Success when the picture at `actual` has the reference's size and every pixel in the same
// colour. Otherwise the picture is copied beside the reference as NAME-ACTUAL.png (a stale copy
// is removed on success), and the failure says how many pixels differ and where the first is.
::testing::AssertionResult matchesReferencePng(const std::filesystem::path& actual,
                                               std::string_view name);
