// fake_serial: a virtual serial device for trying the editor's tablet and mouse without one.
// It makes a pseudo-terminal, prints the name to give the editor (--com1 NAME), waits until the
// editor opens it, speaks the script, and ends when the editor closes the port.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "fake_serial/fake_device.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr,
                 "usage: fake_serial SCRIPT   (SCRIPT a file, or - for standard input)\n"
                 "Prints the pseudo-terminal's name; give it to the editor as --com1 NAME.\n"
                 "Script lines: pause MS | tablet X Y [BUTTON] | line TEXT |\n"
                 "              mouse DX DY [left|right|both] | bytes HH ... | open | file PATH |\n"
                 "              await TEXT\n");
    return argc == 2 ? 0 : 2;
  }
  std::stringstream text;
  if (std::strcmp(argv[1], "-") == 0) {
    text << std::cin.rdbuf();
  } else {
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "fake_serial: cannot read %s\n", argv[1]);
      return 2;
    }
    text << file.rdbuf();
  }
  std::vector<DeviceStep> steps;
  std::string error;
  if (!parseDeviceScript(text.str(), steps, error)) {
    std::fprintf(stderr, "fake_serial: %s: %s\n", argv[1], error.c_str());
    return 2;
  }
  FakeDevice device;
  if (!openFakeDevice(device, error)) {
    std::fprintf(stderr, "fake_serial: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", device.slaveName.c_str());
  std::fflush(stdout);
  awaitPortSetUp(device, 0);
  const bool played = playDeviceScript(device, steps, error);
  if (!played) std::fprintf(stderr, "fake_serial: %s\n", error.c_str());
  awaitHangUp(device, 0);
  closeFakeDevice(device);
  return played ? 0 : 1;
}
