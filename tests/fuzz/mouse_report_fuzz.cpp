// Serial mouse bytes of any kind, arriving at the port as the main loop takes them: a report of
// three bytes whenever more than two wait. The cursor moves by at most 64 counts a report on
// each axis, and every byte is taken.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/core/error_handler.h"
#include "editor/devices/serial_mouse.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "mouse report: %s\n", what);
  std::abort();
}

// One editor for every input; the port is the read end of a pipe the harness writes into.
struct Session {
  std::unique_ptr<Platform> platform = makeHeadlessPlatform();
  std::unique_ptr<Editor> editor = std::make_unique<Editor>(*platform);
  int writeEnd = -1;
  Session() {
    installErrorHandler(*editor);
    int ends[2];
    if (pipe(ends) != 0) fail("no pipe");
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    platform->serial.fd = ends[0];
    writeEnd = ends[1];
    editor->state.devices.mouseOpen = true;
    editor->state.devices.mouseLonScale = 0.01f;
    editor->state.devices.mouseLatScale = 0.01f;
  }
};

constexpr std::size_t MaxBytes = 4096;  // what the port buffers

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Session session;
  if (size > MaxBytes) return 0;
  Editor& editor = *session.editor;
  Platform& platform = *session.platform;
  platform.serial.buffer.clear();
  editor.cursor.cursorLon = 76.5f;
  editor.cursor.cursorLat = 39.5f;
  if (size > 0 && write(session.writeEnd, data, size) != static_cast<ssize_t>(size)) fail("short write");
  std::size_t reports = 0;
  try {
    while (pendingBytes(platform) > 2) {
      const float lon = editor.cursor.cursorLon;
      const float lat = editor.cursor.cursorLat;
      editor.state.turn.key.clear();
      readMousePacket(editor);
      if (std::fabs(editor.cursor.cursorLon - lon) > 64 * 0.01f + 1e-4f ||
          std::fabs(editor.cursor.cursorLat - lat) > 64 * 0.01f + 1e-4f)
        fail("the cursor jumped further than one report moves it");
      if (++reports > size) fail("more reports than bytes");
    }
  } catch (const AbandonCommand&) {
  }
  // Bytes that make no whole report stay for the next input's turn; drop them here.
  platform.serial.buffer.clear();
  char rest[MaxBytes];
  while (read(platform.serial.fd, rest, sizeof rest) > 0) {
  }
  return 0;
}
