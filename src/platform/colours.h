#pragma once
// The 16 colour indexes of the display's standard PC palette, by their names. Unscoped, so that
// a name stands wherever a colour index (an int) is taken.
enum Colour : int {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,  // shown as the darker olive tone that VELDOR sets at start-up
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};
