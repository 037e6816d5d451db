#pragma once
// What the overlay harnesses share: an editor on a directory of their own (drive C: there too),
// with a file of the input's bytes in it, read through the platform's file layer as the
// overlays read their files.
#include <filesystem>
#include <memory>
#include <string_view>

#include "editor/core/editor.h"
#include "editor/core/error_handler.h"
#include "harness_files.h"

namespace fuzz {

struct OverlaySession {
  std::filesystem::path directory;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<Editor> editor;
  OverlaySession() {
    directory = makeScratchDirectory("veldor_fuzz");
    platform = makeHeadlessPlatform(directory.string());
    platform->clock.fixed = true;
    editor = std::make_unique<Editor>(*platform);
    installErrorHandler(*editor);
  }
  ~OverlaySession() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  OverlaySession(const OverlaySession&) = delete;
  OverlaySession& operator=(const OverlaySession&) = delete;

  void writeFile(const char* name, std::string_view bytes) const { writeBytes(directory / name, bytes); }
  void answer(std::string_view keys) const { giveKeys(*platform, keys); }
};

}  // namespace fuzz
