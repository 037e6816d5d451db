#pragma once
// The Transverse Mercator forward series VORLANE compares DLG coordinates with: Clarke 1866
// (a = 6378206 m, e = 0.082269), k0 = 0.9996, false easting 500000 m, no false northing, northern
// hemisphere only. The angles, their cosine, sine and tan^2 are held as 32-bit floats and the rest
// is worked in 64-bit floats; the output metres depend on that mix.
//
// The series is the ellipsoidal one of Snyder's "Map Projections: A Working Manual" (USGS
// Professional Paper 1395), cut short: the easting stops at the A^3 term, the northing at the A^4
// term, with no C^2 term and M without its e^6 terms. Against an exact Transverse Mercator on the
// same ellipsoid it holds to 0.5 m within 3 degrees of the central meridian (the whole zone) from
// the equator to 84 N (the 32-bit angles and the missing e^6 terms about half each); at 6
// degrees out it is off by up to 3.5 m, at 9 degrees by up to 26 m, most near the equator.

struct UtmPosition {
  double easting = 0;
  double northing = 0;
};

// lat and lon in degrees (east-positive), centralMeridian in degrees.
UtmPosition utmForward(float lat, float lon, float centralMeridian);

// The central meridian of the 6-degree zone a longitude falls in: trunc(lon / 6) x 6 - 3, the
// truncation toward zero (-77.2 -> -75, -78.5 -> -81); meant for west longitudes.
float centralMeridianFor(float lon);

// The frame a map is cut from: the UTM zone of the DLG files read so far, the map centre in it,
// and the turn from grid north to true north there (the grid convergence).
struct UtmFrame {
  bool zoneSet = false;        // no zone at the start of the run
  float centralMeridian = 0;
  double centreEasting = 0;
  double centreNorthing = 0;
  float convergenceCos = 1;
  float convergenceSin = 0;
};

// Sets the frame up in the zone of `centralMeridian` around the map centre (east-positive).
void setUpUtmFrame(UtmFrame& frame, float centralMeridian, float centreLat, float centreLon);
// Moves the frame's centre to another map's centre in the zone already set up (none: unchanged).
void moveUtmFrameCentre(UtmFrame& frame, float centreLat, float centreLon);
