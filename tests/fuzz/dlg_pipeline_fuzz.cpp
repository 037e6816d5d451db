// A whole converter run over one DLG file of any bytes, for one small map box: questions,
// listing, corner test, extraction, chaining, thinning and the map file. The run ends normally
// or with its failure report; a map file it leaves reads back as a map within VIKO's limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "converter/run.h"
#include "converter_session.h"
#include "map_check.h"

namespace {

[[noreturn]] void fail(const char* what, long value) {
  std::fprintf(stderr, "converter run: %s (%ld)\n", what, value);
  std::abort();
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ConverterSession session;
  static fuzz::ConverterRoom room;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  session.removeOutputs();
  session.writeDlg(bytes);
  // The answers, then a key for each "hit any key" of the finished map.
  session.answer(fuzz::oneMapAnswers(fuzz::looksBlocked(bytes)) + "   ");
  int status = 0;
  try {
    runConverter(room.make(*session.platform));
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  room.clear();
  if (status != 0 && status != 1) fail("unexpected exit status", status);
  if (status != 0) return 0;
  const std::filesystem::path mapFile = session.directory / "fz.map";
  if (!std::filesystem::exists(mapFile)) fail("a completed run left no map file", 0);
  int slots = 0;
  if (!readsAsWholeMap(readBytes(mapFile), slots)) fail("map file not read whole", 0);
  if (slots > HostPointLimit) fail("map over VIKO's point limit", slots);
  return 0;
}
