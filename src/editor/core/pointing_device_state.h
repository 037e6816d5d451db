#pragma once
// What the editor keeps of its pointing devices for the whole run. The digitizer tablet: its last
// reading and the two-point calibration that turns raw counts into degrees (a new set-up replaces
// it). The serial mouse: its scales and their calibration.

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

// Which devices are open, and the serial mouse's calibration: four presses, counted down, mark
// the low latitude, set the latitude scale, mark the right longitude and set the longitude scale.
struct PointingDevices {
  bool digitizerOpen = false;
  bool mouseOpen = false;
  float mouseLonScale = 0;        // degrees of longitude per mouse count
  float mouseLatScale = 0;        // degrees of latitude per mouse count
  int mouseCalibrationStep = 0;   // presses left; 0: not calibrating
  float calibrationLowLat = 0;    // the calibration's low latitude mark (step 4)
  float calibrationRightLon = 0;  // the calibration's right longitude mark (step 2)
};
