// The recovery journal's reader on any records. The input is a list of payloads, each after a
// 16-bit length, framed here with their true lengths and CRC-32, so that the payloads' own
// reading is what gets explored: the map read stays within the stores, and written again whole
// and read back it is the same map to the bit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "editor/core/recovery_journal.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "recovery journal: %s\n", what);
  std::abort();
}

// The CRC-32 of the journal's records (the reflected polynomial 0xEDB88320).
std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    c ^= static_cast<unsigned char>(byte);
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

void putWord(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string framedPayloads(std::string_view input) {
  std::string journal;
  while (input.size() >= 2) {
    const std::size_t length = static_cast<unsigned char>(input[0]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8;
    input.remove_prefix(2);
    const std::string_view payload = input.substr(0, length);
    input.remove_prefix(payload.size());
    putWord(journal, static_cast<std::uint32_t>(payload.size()));
    putWord(journal, crc32(payload));
    journal += payload;
  }
  return journal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string journal =
      framedPayloads(std::string_view(reinterpret_cast<const char*>(data), size));
  auto document = std::make_unique<MapDocument>();
  const JournalReading reading = readJournal(journal, *document);
  if (reading.validBytes > journal.size()) fail("more bytes valid than read");
  if (document->pointCount < 0 || document->pointCount > MaxPointSlots ||
      document->featureNameCount < 0 || document->featureNameCount > MaxFeatureNames ||
      document->labelCount < 0 || document->labelCount > MaxLabels) {
    fail("a list beyond its store");
  }
  if (reading.records == 0) return 0;
  const std::string whole = journalChangeRecord(*document, {}, reading.lastTime,
                                                reading.modifiedCount, reading.compressed);
  auto again = std::make_unique<MapDocument>();
  const JournalReading second = readJournal(journalHeadRecord(reading.head) + whole, *again);
  if (second.records != 1) fail("the map written whole does not read back");
  if (journalChangeRecord(*again, {}, second.lastTime, second.modifiedCount, second.compressed) !=
      whole) {
    fail("the map written whole reads back as another map");
  }
  return 0;
}
