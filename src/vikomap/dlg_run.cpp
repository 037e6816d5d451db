/*
 * Checks the options, turns them into the converter's answers, and runs the converter into a
 * staging directory whose files are published only after it succeeds. A failure on the way throws
 * before publish is reached.
 */
#include "vikomap/dlg_run.h"

#include <algorithm>
#include <filesystem>

#include "vikomap/centre_and_radius.h"
#include "vikomap/failure.h"
#include "vikomap/whole_files.h"

namespace fs = std::filesystem;

void runDlg(const DlgOptions& options, std::ostream& out, PublishStep publishStep) {
  const fs::path directory(options.dlgDirectory);
  if (!fs::is_directory(directory)) fail("no DLG directory " + options.dlgDirectory);
  if (options.out.empty()) fail("no --out name given");
  fs::path result(options.out);
  std::string extension = result.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
  // Case is ignored and no other extension is removed: "corvale.MAP" becomes "corvale", while
  // "corvale.v2" stays whole.
  if (extension == ".map") result.replace_extension();  // the converter adds ".map" itself

  DlgAnswers answers = checkedAnswers(options.centre, options.radius, options.mapCount,
                                      result.filename().string(), true);
  answers.dlgPath = fs::absolute(directory).string();
  answers.unblocked = options.unblocked;

  StagingDirectory staging(result, publishStep);
  const DlgRunOutcome outcome = convertDlg(answers, staging.directory.string());
  // The converter reports failure by status, perhaps without a reason, so a general message stands
  // in for an empty one.
  if (outcome.status != 0) fail(outcome.failure.empty() ? "the conversion failed" : outcome.failure);
  // The working file of the last map is of no use afterwards.
  fs::remove(staging.directory / "temp");
  for (const fs::path& file : publish(staging, staging.directory)) out << "wrote " << file.string() << "\n";
}
