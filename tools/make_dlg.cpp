// make_dlg DESCRIPTION OUTPUT: writes a DLG optional-format file from a text description of
// latitude/longitude polylines with attribute codes (see dlg_writer/dlg_writer.h).
#include <fstream>
#include <iostream>
#include <sstream>

#include "dlg_writer/dlg_writer.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_dlg DESCRIPTION OUTPUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_dlg: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  DlgQuad quad;
  std::string error;
  if (!parseDlgDescription(text.str(), quad, error)) {
    std::cerr << "make_dlg: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  writeDlg(quad, out);
  out.close();
  if (!out) {
    std::cerr << "make_dlg: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
