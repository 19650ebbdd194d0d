/*
 * Implements the per-test folder and file helpers. The constructor picks a fresh, randomly named
 * folder under the system temp directory, the other members resolve names inside it through File,
 * and the destructor deletes the whole tree. Failures are reported as non-fatal test failures
 * rather than exceptions, so a test keeps running.
 */
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace velmora::testing {

TTempFolder::TTempFolder() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::random_device random;
  // create_directory returns false when the folder already exists, so a name collision just tries
  // another name, up to 100 attempts.
  for (int attempt = 0; attempt < 100 && FPath.empty(); ++attempt) {
    const std::filesystem::path folder =
        base / ("velmora-test-" + std::to_string(random()) + std::to_string(attempt));
    if (std::filesystem::create_directory(folder, error)) {
      FPath = folder.string();
    }
  }
  if (FPath.empty()) {
    ADD_FAILURE() << "cannot create a temporary folder";
  }
}

NarrowString TTempFolder::File(const NarrowString& name) const {
  // make_preferred turns / into the platform delimiter, so "a/b.ini" becomes a\\b.ini on Windows.
  return (std::filesystem::path(FPath) / name).make_preferred().string();
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FPath, ignored);
}

void TTempFolder::WriteFile(const NarrowString& name, std::string_view bytes) const {
  std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    ADD_FAILURE() << "cannot write " << File(name);
  }
}

NarrowString TTempFolder::ReadFile(const NarrowString& name) const {
  return ReadWholeFile(File(name));
}

std::vector<NarrowString> TTempFolder::Names(const NarrowString& folder) const {
  std::vector<NarrowString> names;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(folder.empty() ? FPath : File(folder), error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

NarrowString ReadWholeFile(const NarrowString& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return NarrowString();
  }
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

NarrowString TestDataFile(const NarrowString& relativePath) {
  const char* folder = std::getenv("VELMORA_TEST_DATA");
  return NarrowString(folder ? folder : "tests/data") + "/" + relativePath;
}

} // namespace velmora::testing
