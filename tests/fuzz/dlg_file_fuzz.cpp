// One DLG file of any bytes read as the converter reads each file of its listing: the corner
// test, then the walk over its records with the extraction of the kept lines into "temp".
#include <cstdint>

#include "converter/dlg_scan.h"
#include "converter/failure_report.h"
#include "converter/map_output.h"
#include "converter/questions_and_grid.h"
#include "converter/record_io.h"
#include "converter_session.h"

namespace {

// The answers are given once; each input gets a fresh converter with the same map box.
struct Prepared {
  fuzz::ConverterSession session;
  std::unique_ptr<Converter> asked = std::make_unique<Converter>(*session.platform);
  Prepared() {
    session.answer(fuzz::oneMapAnswers(true));
    askRunQuestions(*asked);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Prepared prepared;
  static fuzz::ConverterRoom room;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  prepared.session.writeDlg(bytes);
  Converter& c = room.make(*prepared.session.platform);
  c.run = prepared.asked->run;
  c.run.recordLength = fuzz::looksBlocked(bytes) ? CdRecordLength : FtpRecordLength;
  c.box = prepared.asked->box;
  c.maps = prepared.asked->maps;
  c.platform.errors.handler = [&c](int number) { reportFailure(c, number); };
  try {
    startMapFile(c, 1);
    c.map.currentFile = "Q.DLG";
    if (openRecordReader(c, c.dlg, c.run.dlgPath + "\\Q.DLG", c.run.recordLength) &&
        dlgFileCoversMap(c))
      readDlgFile(c);
  } catch (const ProgramExit&) {
  }
  closeRecordReader(c.dlg);
  try {
    closeRecordWriter(c, c.temp);
  } catch (const ProgramExit&) {
  }
  room.clear();
  return 0;
}
