/*
 * Projects latitude and longitude to UTM metres with the usual series for an ellipsoid, and
 * derives from it the frame of a map: its centre on the grid and the turn between grid north and
 * true north. Angles come in as degrees, with west longitudes negative. setUpUtmFrame fixes the
 * zone; moveUtmFrameCentre can then shift the centre within it.
 */
#include "converter/utm.h"

#include <cmath>

namespace {
constexpr double Pi = 3.14159265359;
constexpr double SemiMajorAxis = 6378206;
constexpr double Eccentricity = 0.082269;
constexpr double ScaleFactor = 0.9996;
constexpr double FalseEasting = 500000;
constexpr float ConvergenceStepDegrees = 0.25f;
}  // namespace

UtmPosition utmForward(float lat, float lon, float centralMeridian) {
  const float phi = static_cast<float>(lat * Pi / 180);
  const float deltaLambda = static_cast<float>((lon - centralMeridian) * Pi / 180);
  const float cosPhi = static_cast<float>(std::cos(static_cast<double>(phi)));
  const float sinPhi = static_cast<float>(std::sin(static_cast<double>(phi)));
  const double tanPhi = std::tan(static_cast<double>(phi));
  const float t = static_cast<float>(tanPhi * tanPhi);

  const double e2 = Eccentricity * Eccentricity;
  const double e4 = e2 * e2;
  const double c = e2 * cosPhi * cosPhi / (1 - e2);
  const double a = static_cast<double>(deltaLambda) * cosPhi;
  const double n = SemiMajorAxis / std::sqrt(1 - e2 * sinPhi * sinPhi);
  // The length of the meridian from the equator to phi, to which the northing adds the part due to
  // the distance from the central meridian.
  const double m = SemiMajorAxis * ((1 - e2 / 4 - 3 * e4 / 64) * phi -
                                    (3 * e2 / 8 + 3 * e4 / 32) * std::sin(2.0 * phi) +
                                    (15 * e4 / 256) * std::sin(4.0 * phi));
  UtmPosition position;
  position.easting = ScaleFactor * n * (a + (1 - t + c) * a * a * a / 6) + FalseEasting;
  position.northing =
      ScaleFactor * (m + n * tanPhi * (a * a / 2 + (5 - t + 9 * c) * a * a * a * a / 24));
  return position;
}

float centralMeridianFor(float lon) {
  // For the west longitude -87.5, dividing by 6 gives -14.58, cut to -14; -84 - 3 then makes the
  // central meridian -87.
  return std::trunc(lon / 6.0f) * 6.0f - 3.0f;
}

void setUpUtmFrame(UtmFrame& frame, float centralMeridian, float centreLat, float centreLon) {
  frame.zoneSet = true;
  frame.centralMeridian = centralMeridian;
  const UtmPosition centre = utmForward(centreLat, centreLon, centralMeridian);
  // A point a quarter degree north gives the direction of true north on the grid.
  const UtmPosition north = utmForward(centreLat + ConvergenceStepDegrees, centreLon,
                                       centralMeridian);
  frame.centreEasting = centre.easting;
  frame.centreNorthing = centre.northing;
  const float dE = static_cast<float>(north.easting - centre.easting);
  const float dN = static_cast<float>(north.northing - centre.northing);
  // On the central meridian dE is 0, so the angle is 0, its cosine 1 and its sine 0.
  const float theta = -std::atan(dE / dN);
  frame.convergenceCos = std::cos(theta);
  frame.convergenceSin = std::sin(theta);
}

// Keeps the zone and the convergence already in the frame. Without a zone there is no central
// meridian to project with, so the frame stays as it is.
void moveUtmFrameCentre(UtmFrame& frame, float centreLat, float centreLon) {
  if (!frame.zoneSet) return;
  const UtmPosition centre = utmForward(centreLat, centreLon, frame.centralMeridian);
  frame.centreEasting = centre.easting;
  frame.centreNorthing = centre.northing;
}
