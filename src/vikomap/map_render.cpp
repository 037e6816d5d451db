/*
 * Turns a loaded map into a list of page shapes and writes that list as a PNG or SVG picture.
 * runRender checks the size and output name, reads the inputs, and calls mapPageShapes, which
 * places everything through one View fixed by the map's header. For PNG, pageIndexes draws the
 * list on a Display and pngBytes scales the resulting pixels; svgText writes the same list as
 * vectors in page coordinates. List order is drawing order, so later shapes lie over earlier ones.
 * The two text readers supply the optional borders and track positions with longitudes west
 * positive, as lonLatToPage expects.
 */
#include "vikomap/map_render.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

#include "map/map_codec.h"
#include "map/number_text.h"
#include "platform/code_page.h"
#include "platform/colours.h"
#include "platform/display.h"
#include "platform/text.h"
#include "vikomap/failure.h"
#include "vikomap/map_export.h"
#include "vikomap/map_summary.h"
#include "vikomap/whole_files.h"

namespace {

// The editor's view: screen pixels per degree times the range, the pixel aspect of the 640 x 350
// page shown at 4:3, the page centre, the widest view and the smallest one in map pixels.
constexpr float ViewScale = 10000;
// 640/350 divided by 4/3 gives 1.371429: a page pixel is that much taller than wide, so a distance
// across needs that many more pixels than the same distance down.
constexpr float LonAspect = 1.371429f;
constexpr float DegreesPerRadian = 57.296f;
constexpr float PageCentreX = ScreenWidth / 2;
constexpr float PageCentreY = ScreenHeight / 2;
constexpr float MaxViewRange = 8192;
constexpr float SmallestViewPixels = 320;
constexpr float MilesPerDegree = 60;
constexpr float BoxWidthFactor = 1.8f;  // range boxes and map borders: 1.8 times as wide as high
constexpr float BorderMinRange = 256;
// Names right-justified on a point go only where all of them fit inside the text area.
constexpr float LabelMargin = 8;
constexpr float LabelBottom = 344;
constexpr float LabelRight = 632;
constexpr std::size_t MaplistEntryLimit = 340;
constexpr std::size_t TrackLimit = 1000;
constexpr int MaxPictureSide = 8192;

// Scales and centre for one redraw. screenPerDegree serves positions in degrees, the two scales
// serve map pixels, and centreX and centreY are the view centre in map pixels. Both routes must
// put the same place on the same page point, so change them together.
struct View {
  float range = 0, screenPerDegree = 0, lonFactor = 0;
  float horizontalScale = 0, verticalScale = 0;
  float centreX = 0, centreY = 0, centreLon = 0, centreLat = 0;
};

// A map range of 300 gives a view range of 256, since log2(300) is about 8.2 and is floored to 8.
// A zero, negative or non-finite range has no usable logarithm and takes the widest view instead.
View openingView(const MapHeader& header) {
  View view;
  view.range = header.mapRange > 0 && std::isfinite(header.mapRange)
                   ? std::exp2(std::floor(std::log2(header.mapRange)))
                   : MaxViewRange;
  // Widens the view until its range is at least 320 / pixelsPerDegree: at 1 pixel per degree a
  // range of 256 is doubled once, to 512. The second condition ends the doubling at the widest
  // view.
  while (SmallestViewPixels / header.pixelsPerDegree > view.range && view.range < MaxViewRange)
    view.range *= 2;
  view.range = std::min(view.range, MaxViewRange);
  view.centreLon = header.mapCentreLon;
  view.centreLat = header.mapCentreLat;
  // Dividing by pixelsPerDegree makes verticalScale times pixelsPerDegree equal to
  // screenPerDegree, which is what keeps mapToPage and lonLatToPage in step.
  view.verticalScale = ViewScale / (header.pixelsPerDegree * view.range);
  view.screenPerDegree = ViewScale / view.range;
  // A degree of longitude shrinks with the cosine of the latitude. The factor is taken once at the
  // view centre, so the whole page shares it: at 60 degrees it is about 0.69, half its value at
  // the equator.
  view.lonFactor = LonAspect * std::cos(view.centreLat / DegreesPerRadian);
  view.horizontalScale = view.verticalScale * view.lonFactor;
  // Origin minus centre, not the reverse: longitude is west positive and latitude north positive,
  // while map x grows eastward and y southward.
  view.centreX = (header.originLon - view.centreLon) * header.pixelsPerDegree;
  view.centreY = (header.originLat - view.centreLat) * header.pixelsPerDegree;
  return view;
}

struct At {
  float x = 0, y = 0;
};
// Takes map pixels measured from the map's origin, as the point list stores them.
At mapToPage(const View& view, float x, float y) {
  return {(x - view.centreX) * view.horizontalScale + PageCentreX,
          (y - view.centreY) * view.verticalScale + PageCentreY};
}
// Takes degrees, for what is stored by position: labels, MAPLIST places, track points and the map
// centre. Subtracting from the centre puts east to the right and north at the top.
At lonLatToPage(const View& view, float lon, float lat) {
  return {(view.centreLon - lon) * view.screenPerDegree * view.lonFactor + PageCentreX,
          (view.centreLat - lat) * view.screenPerDegree + PageCentreY};
}

// Collects shapes in drawing order. Nothing is clipped here, so coordinates may lie far off the
// page; only names are tested for fit.
struct Shapes {
  std::vector<RenderShape> list;
  // Also used for boxes, where a and b are opposite corners, and for points, where both ends are
  // the same and only the first is drawn.
  void line(At a, At b, int colour, ShapeKind kind = ShapeKind::line,
            std::uint16_t pattern = SolidPattern) {
    RenderShape shape;
    shape.kind = kind;
    shape.x1 = a.x, shape.y1 = a.y, shape.x2 = b.x, shape.y2 = b.y;
    shape.colour = colour;
    shape.pattern = pattern;
    list.push_back(shape);
  }
  void circle(At at, float radius, int colour) {
    RenderShape shape;
    shape.kind = ShapeKind::circle;
    shape.x1 = at.x, shape.y1 = at.y;
    shape.radius = radius;
    shape.colour = colour;
    list.push_back(shape);
  }
  // A name right-justified on a point, when all of it fits inside the text area.
  void nameLeftOf(At at, const std::string& text, int colour) {
    const float characters = static_cast<float>(text.size());
    // The third test keeps the name's left end inside the margin. The condition is written as a
    // negated "fits", so a NaN coordinate fails it and the name is left out.
    if (!(at.y > LabelMargin && at.y < LabelBottom && CellSize * characters + LabelMargin < at.x &&
          at.x < LabelRight))
      return;
    RenderShape shape;
    shape.kind = ShapeKind::text;
    shape.row = static_cast<int>(roundHalfEven(at.y / CellSize));
    // Columns count from 1, so the name starts (column - 1) cells in and ends about one cell to
    // the left of the point.
    shape.column = static_cast<int>(roundHalfEven(at.x / CellSize - characters));
    shape.colour = colour;
    shape.text = text;
    list.push_back(shape);
  }
};

// A Feature's colour and line style from its marker: railroads (8) dashed, black and white
// features white dotted, bright colours darkened while the MAPLIST borders are shown.
void featureStyle(int markerY, bool bordersShown, int& colour, std::uint16_t& pattern) {
  // Only the low four bits of the marker give the colour, so markers 8 and 24 draw alike.
  colour = markerY & 15;
  pattern = SolidPattern;
  if (colour == DarkGrey) pattern = DashedPattern;
  // Black would vanish on the page's colour 0 background, so it is drawn as white and told apart
  // only by the dots.
  if (colour == Black || colour == White) {
    pattern = DottedPattern;
    colour = White;
  }
  // Runs last, so the pattern is already settled and dotted white lines are darkened too. DarkGrey
  // itself is left alone, as the comparison is strict.
  if (bordersShown && colour > DarkGrey) colour -= LightBlue - Blue;
}

// Walks the slots as a pen: an x of 0 marks a marker whose y holds the next Feature's style, and
// other slots are points. For x values 0, 5, 9, 0 the first marker sets the style, slot 1 gets a
// dot, a blue start circle and a line to slot 2, and slot 2 gets the green end circle. A Feature
// of one point gets both circles and no line.
void pointListShapes(const MapDocument& document, const View& view, bool bordersShown,
                     Shapes& shapes) {
  int colour = 0;
  std::uint16_t pattern = SolidPattern;
  bool penUp = false;
  // The loop also reads slot i + 1, so the arrays must hold a readable slot just after the last
  // one counted.
  const int last = std::min(document.pointCount, MaxPointSlots) - 1;
  for (int i = 0; i <= last; ++i) {
    const At from = mapToPage(view, document.x[i], document.y[i]);
    const At to = mapToPage(view, document.x[i + 1], document.y[i + 1]);
    if (document.x[i] == 0) {
      featureStyle(document.y[i], bordersShown, colour, pattern);
      penUp = true;
      continue;
    }
    if (penUp) {
      shapes.line(from, from, colour, ShapeKind::point);
      if (i == 0 || document.x[i - 1] == 0) shapes.circle(from, 2, LightBlue);
      penUp = false;
    }
    // The next slot is a marker, so this point ends its Feature. The marker's style is taken here
    // and ++i steps over it; without the look-ahead a line would be drawn to the marker's own
    // coordinates.
    if (document.x[i + 1] == 0) {
      shapes.circle(from, 3, LightGreen);
      penUp = true;
      featureStyle(document.y[i + 1], bordersShown, colour, pattern);
      ++i;
      continue;
    }
    shapes.line(from, to, colour, ShapeKind::line, pattern);
  }
}

float leadingNumber(std::string_view text) { return static_cast<float>(readNumber(text)); }

// The buffer holds exactly "#", six digits and the terminator, so each channel must stay within 0
// to 255.
std::string hexColour(Rgb colour) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

// Works byte by byte, so the "&" of an entity just added is not escaped again. Control bytes
// become spaces because XML 1.0 forbids most of them.
std::string xmlText(const std::string& cp437) {
  std::string text;
  for (const char c : cp437) {
    if (c == '&') text += "&amp;";
    else if (c == '<') text += "&lt;";
    else if (c == '>') text += "&gt;";
    else if (c == '"') text += "&quot;";
    else if (static_cast<unsigned char>(c) < 0x20) text += ' ';
    else text += cp437ToUtf8(static_cast<std::uint8_t>(c));
  }
  return text;
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  return text;
}

// "WIDTHxHEIGHT" (or with "×"); throws VikomapFailure otherwise.
void readSize(const std::string& size, int& width, int& height) {
  width = ScreenWidth;
  height = ScreenHeight;
  if (size.empty()) return;
  std::string text = size;
  // The multiplication sign is two bytes in UTF-8; it is turned into "x" so that one sscanf
  // pattern reads both spellings.
  const std::size_t times = text.find("\xC3\x97");
  if (times != std::string::npos) text.replace(times, 2, "x");
  int consumed = 0;
  // %n is not counted in sscanf's result; it records how far the text was read, so "1280x700px" is
  // refused because 8 of its 10 characters were used.
  if (std::sscanf(text.c_str(), "%dx%d%n", &width, &height, &consumed) != 2 ||
      consumed != static_cast<int>(text.size()) || width < 1 || height < 1 ||
      width > MaxPictureSide || height > MaxPictureSide)
    fail("bad --size \"" + size + "\" (give WIDTHxHEIGHT, e.g. 1280x700, at most " +
         std::to_string(MaxPictureSide) + " a side)");
}

// The libpng write callback: the io pointer is the std::string that pngBytes passes to
// png_set_write_fn.
void appendPng(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

}  // namespace

std::vector<RenderShape> mapPageShapes(const MapDocument& document,
                                       const std::vector<MaplistPlace>& maplist,
                                       const std::vector<TrackPlace>& track) {
  const MapHeader& header = document.header;
  const View view = openingView(header);
  const bool bordersShown = !maplist.empty();
  Shapes shapes;
  // The reference marks of a full redraw: the frame the COMPRESSED encoding can hold, the map
  // centre's cross in its circle, the origin's circle.
  shapes.line(mapToPage(view, 0, 0), mapToPage(view, CompressedMaxX + 1, CompressedMaxY + 1),
              Yellow, ShapeKind::box);
  const At centre = lonLatToPage(view, header.mapCentreLon, header.mapCentreLat);
  // The arms are 27 across and 20 down so that they look about equally long: 20 times the pixel
  // aspect of 1.37 is about 27.
  shapes.line({centre.x - 27, centre.y}, {centre.x + 27, centre.y}, White);
  shapes.line({centre.x, centre.y - 20}, {centre.x, centre.y + 20}, White);
  shapes.circle(centre, 10, White);
  shapes.circle(mapToPage(view, 0, 0), 12, Yellow);

  pointListShapes(document, view, bordersShown, shapes);

  // Close views enlarge the track circles: radius 3 from range 2 upward, 6 at range 1, 12 at range
  // 0.5.
  const float trackRadius = view.range < 2 ? 3 * 2 / view.range : 3;
  for (const TrackPlace& place : track)
    shapes.circle(lonLatToPage(view, place.lon, place.lat), trackRadius, LightMagenta);

  // At view range 256, places of range 128 or less are left out; from 512 upward the limit stays
  // at 256. Entries without a range hold 0 and so are never drawn.
  const float minRange = std::min(BorderMinRange, view.range / 2);
  for (const MaplistPlace& place : maplist) {
    if (!(place.range > minRange)) continue;
    const At at = lonLatToPage(view, place.lon, place.lat);
    // Ranges are in nautical miles, 60 to a degree of latitude. A range equal to the view's gives
    // a half height of about 167 pixels and a half width of 300, just inside the 640 x 350 page.
    const float halfHeight = place.range * view.screenPerDegree / MilesPerDegree;
    const float halfWidth = BoxWidthFactor * halfHeight;
    const At corner{at.x + halfWidth, at.y + halfHeight};
    shapes.line({at.x - halfWidth, at.y - halfHeight}, corner, borderColour(place.range),
                ShapeKind::box);
    // Matters only for views wider than 1024, where a quarter of the view exceeds the 256 limit
    // above: at 2048 a place of range 400 gets a border but no name.
    if (place.range > view.range / 4) shapes.nameLeftOf(corner, place.name, White);
  }

  // Labels are numbered from 1; slot 0 is not drawn.
  for (int label = 1; label <= std::min(document.labelCount, MaxLabels); ++label) {
    if (!(document.labelShowRange[label] >= view.range)) continue;
    const At at = lonLatToPage(view, document.labelLon[label], document.labelLat[label]);
    shapes.circle(at, 1, Yellow);
    shapes.nameLeftOf(at, document.labelText[label], White);
  }
  // The map's own range, not the view's rounded one, sizes this box, so it can run off the page:
  // range 300 in a 256 view gives a half height of about 195 pixels, more than the 175 available.
  const float height = header.mapRange * view.screenPerDegree / MilesPerDegree;
  const float width = BoxWidthFactor * height;
  shapes.line({centre.x - width, centre.y - height}, {centre.x + width, centre.y + height}, White,
              ShapeKind::box);
  return shapes.list;
}

// Skips the preamble, then makes one entry per line, blank lines included, until the limit. If "*
// BEGIN *" is not found as a whole line, the first loop uses up the text and the result is empty.
std::vector<MaplistPlace> readMaplistPlaces(const std::string& bytes) {
  std::vector<MaplistPlace> places;
  const std::vector<std::string> lines = textLines(bytes);
  // Four numbered lines (the fourth's text after its number counts as a line), then any lines
  // up to "* BEGIN *".
  std::size_t k = 0;
  bool begun = false;
  // The increment still runs after the marker is found, so k is left on the first entry line.
  for (; k < lines.size() && !begun; ++k) {
    if (k < 3) continue;
    std::string_view candidate = lines[k];
    if (k == 3) {
      const std::size_t comma = candidate.find(',');
      candidate = comma == std::string_view::npos ? std::string_view() : candidate.substr(comma + 1);
    }
    begun = candidate == "* BEGIN *";
  }
  for (; k < lines.size() && places.size() < MaplistEntryLimit; ++k) {
    const std::vector<std::string_view> fields = splitAtCommas(lines[k]);
    MaplistPlace place;
    std::string_view name = fields.empty() ? std::string_view() : fields[0];
    // For a name of spaces only, find_first_not_of returns npos; the min turns that into the full
    // length, leaving an empty name.
    name.remove_prefix(std::min(name.find_first_not_of(' '), name.size()));
    place.name = std::string(name);
    // Fields come as name, latitude, longitude, range; missing ones keep their 0.
    if (fields.size() > 1) place.lat = leadingNumber(fields[1]);
    if (fields.size() > 2) place.lon = leadingNumber(fields[2]);
    if (fields.size() > 3) place.range = leadingNumber(fields[3]);
    places.push_back(place);
  }
  return places;
}

std::vector<TrackPlace> readTrackPlaces(const std::string& bytes) {
  std::vector<TrackPlace> places;
  // Degrees and minutes at fixed columns (1-based): latitude 26-27 and 28-32, N or S at 33,
  // longitude 35-37 and 38-42, W or E at 43.
  const auto field = [](std::string_view record, std::size_t column, std::size_t count) {
    // Yields an empty view for columns beyond the record, where substr would throw.
    return column - 1 < record.size() ? record.substr(column - 1, count) : std::string_view();
  };
  const auto degrees = [&](std::string_view record, std::size_t at, std::size_t digits,
                           char negative) {
    // Whole degrees plus minutes over 60: "4530.50N" gives 45 + 30.5 / 60, about 45.508. The
    // letter sits right after the five minute columns, and only the given negative letter flips
    // the sign.
    const double value = readNumber(field(record, at, digits)) +
                         readNumber(field(record, at + digits, 5)) / 60.0;
    const std::string_view sign = field(record, at + digits + 5, 1);
    return static_cast<float>(!sign.empty() && sign[0] == negative ? -value : value);
  };
  for (const std::string& line : textLines(bytes))
    for (const std::string_view record : splitAtCommas(line)) {
      // The limit covers the whole file, not a line, so reaching it ends both loops.
      if (places.size() >= TrackLimit) return places;
      // 'E' is the negative letter because longitudes here are west positive. A record too short
      // for the columns is still added and counts towards the limit.
      places.push_back({degrees(record, 26, 2, 'S'), degrees(record, 35, 3, 'E')});
    }
  return places;
}

// Draws in list order on a freshly reset display, then returns its composed pixels row by row,
// ScreenWidth to a row, the layout pngBytes indexes into.
std::vector<std::uint8_t> pageIndexes(const std::vector<RenderShape>& shapes) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  for (const RenderShape& shape : shapes) {
    switch (shape.kind) {
      case ShapeKind::line:
        drawLine(*display, shape.x1, shape.y1, shape.x2, shape.y2, shape.colour, LineKind::line,
                 shape.pattern);
        break;
      case ShapeKind::box:
        drawLine(*display, shape.x1, shape.y1, shape.x2, shape.y2, shape.colour, LineKind::box);
        break;
      case ShapeKind::point: plotPoint(*display, shape.x1, shape.y1, shape.colour); break;
      case ShapeKind::circle:
        drawCircle(*display, shape.x1, shape.y1, shape.radius, shape.colour);
        break;
      case ShapeKind::text:
        // Colour and cursor are state held by the display, so both must be set before the text is
        // printed.
        setTextColour(*display, shape.colour, Black);
        moveTextCursor(*display, shape.row, shape.column);
        printText(*display, shape.text, false);
        break;
    }
  }
  auto shown = std::make_unique<ShownIndexes>();
  composeShownIndexes(*display, *shown);
  return std::vector<std::uint8_t>(shown->begin(), shown->end());
}

std::string pngBytes(const std::vector<std::uint8_t>& indexes, int width, int height) {
  // Nothing is drawn on this display; after the reset it only supplies the colours that the
  // indexes stand for.
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  std::string bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info also covers a null png, and is tested first because setjmp needs a valid png.
  // Later libpng errors jump back here, so objects with destructors are created above this line;
  // one created below it could be skipped by the jump.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    fail("cannot make the PNG picture");
  }
  png_set_write_fn(png, &bytes, appendPng, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Each picture pixel takes the page pixel under its centre.
  for (int y = 0; y < height; ++y) {
    // Sampling at the pixel's centre keeps the index in range: at height 700 the last row gives
    // 699.5 * 350 / 700 = 349.75, so page row 349.
    const int pageY = static_cast<int>((y + 0.5) * ScreenHeight / height);
    for (int x = 0; x < width; ++x) {
      const int pageX = static_cast<int>((x + 0.5) * ScreenWidth / width);
      const Rgb colour =
          shownColour(*display, indexes[static_cast<std::size_t>(pageY) * ScreenWidth + pageX] & 15);
      row[static_cast<std::size_t>(x) * 3] = colour.red;
      row[static_cast<std::size_t>(x) * 3 + 1] = colour.green;
      row[static_cast<std::size_t>(x) * 3 + 2] = colour.blue;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

std::string svgText(const std::vector<RenderShape>& shapes, int width, int height) {
  auto display = std::make_unique<Display>();
  resetDisplay(*display);
  const auto colour = [&](int index) { return hexColour(shownColour(*display, index & 15)); };
  // The viewBox keeps page coordinates whatever the size asked for, and preserveAspectRatio "none"
  // stretches each axis on its own, as pngBytes does.
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                    std::to_string(ScreenWidth) + " " + std::to_string(ScreenHeight) +
                    "\" preserveAspectRatio=\"none\">\n<rect width=\"100%\" height=\"100%\" fill=\"" +
                    colour(0) + "\"/>\n";
  // Page pixels are cells of the picture: a pixel's centre is half a cell in.
  const auto at = [](float value) { return number(std::round(value) + 0.5f); };
  for (const RenderShape& shape : shapes) {
    const std::string stroke = "stroke=\"" + colour(shape.colour) + "\"";
    switch (shape.kind) {
      case ShapeKind::line: {
        std::string dashes;
        if (shape.pattern == DashedPattern) dashes = " stroke-dasharray=\"4 4\"";
        if (shape.pattern == DottedPattern) dashes = " stroke-dasharray=\"2 2\"";
        svg += "<line x1=\"" + at(shape.x1) + "\" y1=\"" + at(shape.y1) + "\" x2=\"" +
               at(shape.x2) + "\" y2=\"" + at(shape.y2) + "\" " + stroke + dashes + "/>\n";
        break;
      }
      case ShapeKind::box: {
        // The corners may come in either order, while an SVG rect needs its top left corner and a
        // width and height that are not negative.
        const float left = std::min(shape.x1, shape.x2), top = std::min(shape.y1, shape.y2);
        // Both edges are rounded before subtracting, so the right edge lands where a line to that
        // x would: 10.4 to 20.6 gives 21 - 10 = 11, while the bare difference would be 10.2.
        svg += "<rect x=\"" + at(left) + "\" y=\"" + at(top) + "\" width=\"" +
               number(std::round(std::max(shape.x1, shape.x2)) - std::round(left)) +
               "\" height=\"" +
               number(std::round(std::max(shape.y1, shape.y2)) - std::round(top)) +
               "\" fill=\"none\" " + stroke + "/>\n";
        break;
      }
      case ShapeKind::point:
        // Filled rather than stroked, so it starts at the pixel's edge without the half cell that
        // stroked shapes need.
        svg += "<rect x=\"" + number(std::round(shape.x1)) + "\" y=\"" +
               number(std::round(shape.y1)) + "\" width=\"1\" height=\"1\" fill=\"" +
               colour(shape.colour) + "\"/>\n";
        break;
      case ShapeKind::circle:
        svg += "<ellipse cx=\"" + at(shape.x1) + "\" cy=\"" + at(shape.y1) + "\" rx=\"" +
               number(shape.radius) + "\" ry=\"" + number(shape.radius * CircleAspect) +
               "\" fill=\"none\" " + stroke + "/>\n";
        break;
      case ShapeKind::text:
        // Rows and columns count from 1, and y is the baseline near the bottom of the cell.
        // textLength fits the text to its cells whatever font is found; it counts the code page
        // 437 bytes, before xmlText lengthens them.
        svg += "<text x=\"" + std::to_string((shape.column - 1) * CellSize) + "\" y=\"" +
               std::to_string(shape.row * CellSize - 1) +
               "\" font-family=\"monospace\" font-size=\"9\" textLength=\"" +
               std::to_string(shape.text.size() * CellSize) + "\" fill=\"" +
               colour(shape.colour) + "\">" + xmlText(shape.text) + "</text>\n";
        break;
    }
  }
  return svg + "</svg>\n";
}

void runRender(const RenderOptions& options, std::ostream& out, std::ostream& said,
               PublishStep publishStep) {
  int width = 0, height = 0;
  readSize(options.size, width, height);
  const bool toStream = isStandardOutput(options.out);
  std::string extension = std::filesystem::path(options.out).extension().string();
  // Lets OUT.PNG and out.png both pass; the cast to unsigned char is needed because tolower is
  // undefined for negative values.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (toStream) extension = ".png";
  // Tested before the inputs are read, so a wrong name fails early.
  if (extension != ".png" && extension != ".svg")
    fail("cannot tell the picture's format from the name " + options.out + " (give OUT.png or OUT.svg)");
  const LoadedMap map = loadMapFile(options.map);
  const std::vector<MaplistPlace> maplist =
      options.maplist.empty() ? std::vector<MaplistPlace>() : readMaplistPlaces(readWholeFile(options.maplist));
  const std::vector<TrackPlace> track =
      options.track.empty() ? std::vector<TrackPlace>() : readTrackPlaces(readWholeFile(options.track));
  const std::vector<RenderShape> shapes = mapPageShapes(*map.document, maplist, track);
  const std::string bytes =
      extension == ".svg" ? svgText(shapes, width, height) : pngBytes(pageIndexes(shapes), width, height);
  if (toStream) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing first makes a write error that was still buffered show up in the test below.
    out.flush();
    if (!out) fail("cannot write to standard output");
  } else {
    // The picture is complete in memory by now, so a failure while reading or drawing leaves the
    // output path untouched.
    StagingDirectory staging(options.out, publishStep);
    writeStagedFile(staging.staged, bytes);
    publish(staging, staging.directory);
  }
  said << "wrote " << options.out << ": " << width << "x" << height << " picture of "
       << options.map << "\n";
}
