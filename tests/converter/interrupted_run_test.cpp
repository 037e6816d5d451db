// The real vorlane program killed (SIGKILL) at many moments of a run over a DLG file large
// enough to take a while: every map and working file it writes is, after each kill, either the
// whole file of the earlier run or the whole new one, never empty, cut or mixed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "converter_scenario.h"

namespace {

using Clock = std::chrono::steady_clock;

// Roads criss-crossing the map box around 39 30 N, 76 30 W: dense enough that the run spends
// time in every step (scan, chaining, thinning).
DlgQuad denseQuad() {
  DlgQuad quad = scenario::baltimoreQuad();
  for (int l = 0; l < 160; ++l) {
    std::vector<DlgPoint> points;
    const double lat0 = 39.4 + 0.2 * (l % 16) / 16.0, lon0 = -76.65 + 0.3 * (l / 16) / 10.0;
    for (int k = 0; k < 250; ++k)
      points.push_back({lat0 + 0.0008 * k * std::sin(0.7 * l), lon0 + 0.0012 * k * std::cos(0.7 * l)});
    quad.lines.push_back(scenario::line({{170, 205}}, points));
  }
  return quad;
}

// Starts vorlane in `directory` with the answers for one map of radius `radius` named balt.
pid_t startVorlane(const std::filesystem::path& directory, const std::string& radius) {
  {
    std::ofstream keys(directory / "keys.txt", std::ios::binary | std::ios::trunc);
    keys << scenario::singleMapKeys(radius) << "xx";
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(directory.c_str()) != 0) _exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    execl(VORLANE_BINARY, VORLANE_BINARY, "--headless", "--keys", "keys.txt", "--drive", "C=.",
          static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

int finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The map files; the working file "temp" is also written whole, but chaining then marks the
// Segments it used in it, in place.
const char* const Outputs[] = {"balt.map", "balt.dat", "temp"};
const char* const MapFiles[] = {"balt.map", "balt.dat"};

std::map<std::string, std::string> outputsOf(const std::filesystem::path& directory) {
  std::map<std::string, std::string> bytes;
  for (const char* name : Outputs) bytes[name] = readFileBytes(directory / name);
  return bytes;
}

TEST(InterruptedRun, EveryOutputIsTheOldOrTheNewFileWhole) {
  const auto directory = scenario::freshDirectory("killed");
  scenario::writeQuad(directory / "dlg" / "DENSE.DLG", denseQuad());
  // The files of an earlier run (another radius), then the files the run under test makes.
  ASSERT_EQ(finish(startVorlane(directory, "4")), 0);
  const auto before = outputsOf(directory);
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(finish(startVorlane(directory, "5")), 0);
  const double runSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  const auto after = outputsOf(directory);
  for (const char* name : Outputs) ASSERT_NE(before.at(name), after.at(name)) << name;

  int old = 0, whole = 0;
  // A run killed `seconds` after its start leaves each file old or new, whole.
  const auto killAt = [&](double seconds, const std::string& which) {
    for (const char* name : Outputs) {
      std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
      out << before.at(name);
    }
    const pid_t pid = startVorlane(directory, "5");
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    kill(pid, SIGKILL);
    finish(pid);
    const auto now = outputsOf(directory);
    const std::string& temp = now.at("temp");
    EXPECT_TRUE(temp.size() >= MapHeaderLines * FixedRecordLength &&
                temp.size() % FixedRecordLength == 0)
        << "temp after a kill at " << which << ": " << temp.size() << " bytes";
    for (const char* name : MapFiles) {
      const std::string& bytes = now.at(name);
      EXPECT_TRUE(bytes == before.at(name) || bytes == after.at(name))
          << name << " after a kill at " << which << " of the run: " << bytes.size() << " bytes";
    }
    if (now.at("balt.map") == before.at("balt.map")) ++old;
    else ++whole;
  };
  // Spread over the whole run and beyond its end.
  constexpr int Kills = 60;
  for (int k = 0; k < Kills; ++k)
    killAt(runSeconds * 1.5 * k / Kills, std::to_string(k) + "/" + std::to_string(Kills));
  // A machine slower now than when the run was timed: later kills, until one comes after the
  // run has written its map.
  for (double late = 2; whole == 0 && late <= 32; late *= 2)
    killAt(runSeconds * late, std::to_string(static_cast<int>(late)) + " times the timed run");
  // The kills met the run both before and after its map was written.
  EXPECT_GT(old, 0);
  EXPECT_GT(whole, 0) << "a whole run took " << runSeconds << " s";
}

}  // namespace
