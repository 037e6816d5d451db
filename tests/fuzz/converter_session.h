#pragma once
// What the converter harnesses share: a headless platform over a directory of their own, whose
// "dlg" folder holds the one DLG file under test, and the answers for one small map (radius 5 nm
// at 39 30 N, 76 30 W, named fz).
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "converter/converter.h"
#include "harness_files.h"

namespace fuzz {

// A DLG file of 82-byte records ends its first record with CR LF; anything else is read as
// unblocked, as the user would answer for such files.
inline bool looksBlocked(std::string_view bytes) {
  return bytes.size() >= 82 && bytes.substr(80, 2) == "\r\n";
}

inline std::string oneMapAnswers(bool blocked) {
  return std::string("\n") + (blocked ? "n" : "y") + "fz\n39,30\n76,30\n5\n1";
}

struct ConverterSession {
  std::filesystem::path directory = makeScratchDirectory("vorlane_fuzz");
  std::unique_ptr<Platform> platform = makeHeadlessPlatform(directory.string());
  ConverterSession() {
    std::filesystem::create_directories(directory / "dlg");
    platform->clock.fixed = true;
    platform->clock.fixedSeconds = 12 * 3600;
    writeDlg("");
  }
  ~ConverterSession() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
  ConverterSession(const ConverterSession&) = delete;
  ConverterSession& operator=(const ConverterSession&) = delete;

  void writeDlg(std::string_view bytes) const { writeBytes(directory / "dlg" / "Q.DLG", bytes); }
  void answer(std::string_view keys) const { giveKeys(*platform, keys); }
  void removeOutputs() const {
    std::error_code ignored;
    for (const char* name : {"fz.map", "fz.dat", "temp"})
      std::filesystem::remove(directory / name, ignored);
  }
};

// Room for one converter, made new in it for each input as the program makes one for its run,
// and gone at the input's end: a converter is large enough that a new allocation each time
// (fresh pages, each one faulted in) cost more than the run itself.
class ConverterRoom {
 public:
  ConverterRoom() = default;
  ConverterRoom(const ConverterRoom&) = delete;
  ConverterRoom& operator=(const ConverterRoom&) = delete;
  Converter& make(Platform& platform) {
    clear();
    made_ = ::new (static_cast<void*>(room_)) Converter(platform);
    return *made_;
  }
  void clear() {
    if (made_) std::destroy_at(made_);
    made_ = nullptr;
  }
  ~ConverterRoom() { clear(); }

 private:
  alignas(Converter) unsigned char room_[sizeof(Converter)];
  Converter* made_ = nullptr;
};

}  // namespace fuzz
