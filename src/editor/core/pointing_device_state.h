#pragma once
// What the editor keeps of the digitizer tablet for the whole run: its last reading and the
// two-point calibration that turns raw counts into degrees. A new set-up replaces the calibration.

struct DigitizerCalibration {
  float upperLat = 0, upperLon = 0;    // degrees (west positive) of the upper reference point
  float upperRawX = 0, upperRawY = 0;  // raw counts read there
  float lowerLat = 0, lowerLon = 0;
  float lowerRawX = 0, lowerRawY = 0;
  double lonPerCount = 0;              // degrees of longitude per raw X count
  double latPerCount = 0;              // degrees of latitude per raw Y count
};

struct DigitizerState {
  DigitizerCalibration calibration;
  bool oneButtonMode = false;          // pen or one-button puck: every reading counts as button 0
  float rawX = 0;                      // 5000 - tablet X of the last tablet line
  float rawY = 0;                      // tablet Y of the last tablet line
  float digitizerButton = 0;           // button code (0-3) of the last reading
};
