// Placeholder definitions; replaced by the real ones.
#include "platform/serial_port.h"
#include <type_traits>

bool parseSerialSettings(std::string_view, SerialSettings&) { return false; }
bool openSerial(Platform&, std::string_view) { return false; }
void closeSerial(Platform&) {}
bool serialOpen(const Platform&) { return false; }
int pendingBytes(Platform&) { return 0; }
std::string readBytes(Platform&, int) { return {}; }
std::string readLine(Platform&) { return {}; }
