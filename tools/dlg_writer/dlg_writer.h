#pragma once
// Writes DLG optional-format files from latitude/longitude polylines with attribute codes: the
// header records, the four corner control points, the category record, node and area elements,
// and each line as its line record, coordinate records (three pairs each, UTM metres) and
// attribute records (six major/minor pairs each), in 80-character records with or without CR LF.
// Used by the make_dlg tool, the tests and the benchmark.
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DlgPoint {
  double lat = 0;
  double lon = 0;  // east-positive
};

struct DlgLine {
  std::vector<std::pair<int, int>> codes;  // major, minor
  std::vector<DlgPoint> points;
};

struct DlgQuad {
  std::string title = "VORLANE SAMPLE QUAD";
  double southLat = 0, westLon = 0, northLat = 0, eastLon = 0;
  int recordLength = 82;   // 82: CR LF after every record; 80: unblocked
  int nodeCount = 0;
  int areaCount = 0;
  int recordsPerNode = 2;  // records each node and area element takes (1 or 2)
  std::vector<DlgLine> lines;
};

void writeDlg(const DlgQuad& quad, std::ostream& out);

// A quad from its text description, one statement a line ('#' starts a comment):
//   title TEXT
//   quad SOUTH WEST NORTH EAST          corners in degrees, east-positive longitudes
//   record 80|82
//   nodes N / areas N / element-records 1|2
//   line MAJ MIN [MAJ MIN ...] : LAT LON, LAT LON, ...
// False with a message naming the line when a statement cannot be read.
bool parseDlgDescription(std::string_view text, DlgQuad& quad, std::string& error);
