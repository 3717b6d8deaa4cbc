#pragma once
// A folder of the build tree that one test owns: emptied when made, removed with everything in it.
#include <filesystem>
#include <fstream>
#include <string>

class ScratchFolder {
 public:
  explicit ScratchFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
    std::filesystem::remove_all(m_folder);
    std::filesystem::create_directories(m_folder);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Writes text, byte for byte, to the file name inside the folder; gives the file's path.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(m_folder / name, std::ios::binary) << text;
    return File(name);
  }
  std::string File(const std::string& name) const { return (m_folder / name).string(); }
  const std::filesystem::path& Folder() const { return m_folder; }

 private:
  std::filesystem::path m_folder;
};
