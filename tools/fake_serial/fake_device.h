#pragma once
// A virtual serial device on a pseudo-terminal: the program under test opens the slave side as
// its COM port, and the device speaks into the master side from a small script.
//
// Script lines (blank lines and lines starting with # are skipped):
//   pause MS              nothing for MS milliseconds
//   tablet X Y [BUTTON]   a tablet press: "XXXXX,YYYYY,APn" and a carriage return
//   line TEXT             TEXT as it is (the rest of the line) and a carriage return
//   mouse DX DY [BUTTONS] mouse reports moving DX right and DY down (split into reports of at
//                         most 31 counts); BUTTONS left, right or both, held in the last report
//   bytes HH HH ...       bytes given in hexadecimal
//   open                  waits until the port has been opened and set again
//   file PATH             waits until PATH exists: a <Text:PATH> of the editor's key script,
//                         written when the editor asks for the key after it, so the device
//                         goes on once the editor has come that far
//   await TEXT            shows TEXT on the terminal and waits for Enter there (a person
//                         pressing the device's button when the editor is ready for it)
#include <string>
#include <string_view>
#include <vector>

struct DeviceStep {
  enum class Kind { pause, bytes, awaitOpen, awaitEnter, awaitFile } kind = Kind::bytes;
  int milliseconds = 0;   // pause
  std::string bytes;      // bytes; the text shown for awaitEnter; the path for awaitFile
};

// Parses a device script; on a bad line returns false and says which line and why.
bool parseDeviceScript(std::string_view text, std::vector<DeviceStep>& steps, std::string& error);

// "01234,05678,AP0\r"; a negative button leaves the button field out ("01234,05678\r").
std::string tabletLineBytes(int x, int y, int button);
// One three-byte report of a Microsoft mouse, as read with 8 data bits (each byte's top bit set
// by the stop bit); dx and dy from -32 to 31.
std::string mouseReportBytes(int dx, int dy, bool left, bool right);

struct FakeDevice {
  int master = -1;
  std::string slaveName;  // the name the program opens as its COM port
};

bool openFakeDevice(FakeDevice& device, std::string& error);
void closeFakeDevice(FakeDevice& device);
// Waits until the program has opened the slave and set it raw (it ends canonical mode), so the
// bytes reach it unchanged. False after `timeoutSeconds` (0: wait for ever).
bool awaitPortSetUp(const FakeDevice& device, double timeoutSeconds);
// Plays the steps; false with `error` when the device cannot be written to, or when an open or
// file step has waited `guardSeconds` in vain (0: they wait for ever).
bool playDeviceScript(const FakeDevice& device, const std::vector<DeviceStep>& steps,
                      std::string& error, double guardSeconds = 0);
// Waits until the program has closed the port (or `timeoutSeconds` have passed; 0: for ever).
void awaitHangUp(const FakeDevice& device, double timeoutSeconds);
