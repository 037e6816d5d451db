#pragma once
// What may stand where a program writes its output: files the user protected, devices, pipes and
// links, made by a test in its own directory; an ordinary user to run as where the test can
// switch; and a record of a directory to tell that nothing in it changed.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

enum class Standing {
  readOnlyFile,    // the old file without any write bit
  othersFile,      // the old file, another user's (for runs as the ordinary user)
  namedPipe,
  device,          // a character device made in the test's directory (root only)
  danglingLink,    // the user's link to nothing
  linkToReadOnly,  // the user's link to a read-only file
  plantedLink,     // another user's link to the user's secret, in a shared sticky directory
  ownLinkToFile,   // the user's link to a file the user may write
};

// The ordinary user the tests switch to (nobody).
constexpr uid_t OrdinaryUser = 65534;
constexpr gid_t OrdinaryGroup = 65534;

// Why a test cannot switch to the ordinary user here; empty when it can.
std::string whyNoOrdinaryUser();
// Drops this process (a forked child) to the ordinary user; false when it cannot.
bool becomeOrdinaryUser();
// Runs `body` in a forked child as the ordinary user; its exit status (-1 when it died).
int runAsOrdinaryUser(const std::function<int()>& body);

// A place to write to: `shared`, a sticky directory everyone may write (the output's), and
// `own`, the runner's private directory (links lead there). Everything is owned by `runner`.
struct OutputPlace {
  std::filesystem::path shared;
  std::filesystem::path own;
  uid_t runner = 0;
};
// Makes both directories under `root` for a program run as root or as the ordinary user.
OutputPlace makeOutputPlace(const std::filesystem::path& root, bool asOrdinaryUser);
// Puts `standing` at `shared/name` (with `oldBytes` in whatever file it involves); empty, or why
// this machine cannot make it.
std::string makeStanding(const OutputPlace& place, Standing standing, const std::string& name,
                         const std::string& oldBytes);
// Where an own link to a file leads (the file written through it).
std::filesystem::path linkedFile(const OutputPlace& place, const std::string& name);

// Each entry of a directory with its kind and content (bytes, link text), hidden ones included.
std::map<std::string, std::string> directoryRecord(const std::filesystem::path& directory);
