#pragma once
// What a device must hold after a design's program and verify files have run, worked out from the
// design's inputs alone (job file, core data file, FROM map, NVM data files, key files, the die's
// device data), never from what gadro wrote.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <toml++/toml.h>

#include "Bits128.h"
#include "Options.h"
#include "ReadWholeFile.h"

namespace expected {

namespace fs = std::filesystem;

inline std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

inline std::vector<std::string> Tokens(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> tokens;
  for (std::string t; in >> t;) tokens.push_back(t);
  return tokens;
}

inline std::string Reversed(std::string text) {
  std::reverse(text.begin(), text.end());
  return text;
}

// A binary text, most significant digit first, as hexadecimal digits (4 bits per digit).
inline std::string BinaryToHex(const std::string& bits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::size_t i = 0; i + 4 <= bits.size(); i += 4) {
    int v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = v * 2 + (bits[i + k] == '1');
    hex += kDigits[v];
  }
  return hex;
}

inline std::string Hex(std::uint64_t value, int digits) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[value & 15];
  return hex;
}

// The checksum register fed with the design's array bits, most significant first: the core data
// rows in file order, each from its first character (the array stream read from its last bit).
inline unsigned DesignChecksum(const std::string& rowsInFileOrder) {
  unsigned reg = 0;
  for (char c : rowsInFileOrder) {
    reg = (reg << 1) | (c == '1' ? 1u : 0u);
    if (reg & 0x10000u) reg ^= 0x11021u;
  }
  return reg;
}

// The design name, at most ten characters padded with blanks, 7 bits per character: the last
// character's bit 6 is the number's least significant bit, the padding is the most significant.
inline std::string Ch7DesignName(const std::string& name) {
  std::string padded = name.substr(0, 10);
  std::string msbFirst;  // the 70-bit number, most significant bit first
  for (std::size_t i = padded.size(); i < 10; ++i) msbFirst += "0000010";  // 0x20, bit 0 first
  for (char c : padded)
    for (int bit = 0; bit <= 6; ++bit) msbFirst += ((static_cast<unsigned char>(c) >> bit) & 1) ? '1' : '0';
  return BinaryToHex("00" + msbFirst);  // 72 bits: 18 digits
}

// The key of a key file, upper case as the state shows keys; a file that does not read gives a
// text no key matches.
inline std::string KeyOfFile(const fs::path& file) {
  simdevice::Block key{};
  std::string error;
  return simdevice::ReadKeyFile(file.string(), key, error) ? simdevice::BlockHex(key) : "(" + error + ")";
}

struct NvmPage {
  long long address = 0;
  int protect = 0;
  bool encrypted = false;
  std::string data;  // 256 hexadecimal digits, byte 0 first
};

struct State {
  std::string idcode;
  std::vector<std::string> rows;  // in address order, bits in the order they are shifted in
  bool rowsEncrypted = false;
  std::string rlock;
  std::array<std::string, 8> fromPages;
  std::vector<NvmPage> nvmPages;  // in address order
  std::string urow;
  std::optional<std::string> ukey, dmk;
  bool hasUlock = false;
  std::string usercode, lockBits;
};

// The records of one section of a device data file: the first word of each line and the rest.
inline std::map<std::string, std::string> DdfSection(const fs::path& ddf, const std::string& section) {
  std::map<std::string, std::string> records;
  std::istringstream in(ReadWholeFile(ddf));
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> t = Tokens(line);
    if (t.empty() || t[0][0] == '#') continue;
    if (t[0][0] == '[') { inside = t[0] == "[" + section + "]"; continue; }
    if (inside && t.size() >= 2) records[t[0]] = t[1];
  }
  return records;
}

// NVM data file partitions (docs/nvm-data-file.md).
struct Partition {
  long long address = 0;
  int flags[3] = {0, 0, 0};
  std::vector<unsigned> bytes;
};

inline std::vector<Partition> ReadNvmFile(const fs::path& file) {
  std::vector<Partition> partitions;
  std::istringstream in(ReadWholeFile(file));
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    const std::vector<std::string> t = Tokens(line);
    if (t.empty() || t[0] == "END") continue;
    if (t[0] == "PARTITION") {
      Partition p;
      p.address = std::stoll(t.at(1), nullptr, 0);
      for (int k = 0; k < 3; ++k) p.flags[k] = std::stoi(t.at(3 + static_cast<std::size_t>(k)));
      partitions.push_back(p);
      continue;
    }
    for (const std::string& byte : t) partitions.back().bytes.push_back(static_cast<unsigned>(std::stoul(byte, nullptr, 16)));
  }
  return partitions;
}

// One design as the tests play it: its job, and the facts of the job the expectations need.
struct Job {
  fs::path file, folder;
  std::string family, die, name, usercode;
  fs::path core, fromMap, passKeyFile, aesKeyFile;
  bool coreEncrypt = false, fromEncrypt = false, secured = false, securitySetting = false;
  long long lockBits = 0;
  int pagesPerFile = 1;
  struct Nvm { fs::path file; int module = 0; bool encrypt = false; };
  std::vector<Nvm> nvms;

  fs::path Ddf(const fs::path& bundle) const { return bundle / "ddf" / (die + ".ddf"); }
  // The encrypt flags take effect only on a secured device outside the security-setting flow.
  bool Encrypted(bool flag) const { return flag && secured && !securitySetting; }
  // The files decrypt FROM or NVM data with the design key before they write it (if they write it
  // at all), and check it before they program an encrypted core they write no key for: the device
  // must hold it already.
  bool NeedsStoredDmk() const {
    bool encryptedNvm = false;
    for (const Nvm& n : nvms) encryptedNvm = encryptedNvm || Encrypted(n.encrypt);
    const bool coreWithoutKeys = Encrypted(coreEncrypt) && passKeyFile.empty();
    return !aesKeyFile.empty() && (Encrypted(fromEncrypt) || encryptedNvm || coreWithoutKeys);
  }
};

inline Job ReadJob(const fs::path& file) {
  const toml::table t = toml::parse_file(file.string());
  Job job;
  job.file = file;
  job.folder = file.parent_path();
  auto path = [&](const std::optional<std::string>& p) { return p ? job.folder / *p : fs::path(); };
  job.family = t["device"]["family"].value_or(std::string());
  job.die = t["device"]["die"].value_or(std::string());
  job.name = t["design"]["name"].value_or(std::string());
  job.usercode = t["design"]["usercode"].value_or(std::string());
  job.core = path(t["core"]["file"].value<std::string>());
  job.coreEncrypt = t["core"]["encrypt"].value_or(false);
  job.fromMap = path(t["from"]["map"].value<std::string>());
  job.fromEncrypt = t["from"]["encrypt"].value_or(false);
  job.pagesPerFile = static_cast<int>(t["from"]["pages_per_file"].value_or(1LL));
  job.secured = t["security"]["secured_device"].value_or(false);
  job.securitySetting = t["security"]["security_setting"].value_or(false);
  job.lockBits = t["security"]["lock_bits"].value_or(0LL);
  job.passKeyFile = path(t["security"]["pass_key_file"].value<std::string>());
  job.aesKeyFile = path(t["security"]["aes_key_file"].value<std::string>());
  if (const toml::array* nvms = t["nvm"].as_array()) {
    for (const toml::node& n : *nvms) {
      const toml::table& e = *n.as_table();
      job.nvms.push_back({path(e["file"].value<std::string>()), static_cast<int>(e["module"].value_or(0LL)),
                          e["encrypt"].value_or(false)});
    }
  }
  return job;
}

// The FROM images of the map, each page 0 to 7 as its 128-bit text (empty: not in the image).
inline std::vector<std::array<std::string, 8>> FromImages(const fs::path& map) {
  std::vector<std::array<std::string, 8>> images;
  if (map.empty()) return images;
  // The map is small and regular: take each FROM map's <section> texts in order.
  const std::string xml = ReadWholeFile(map);
  std::size_t pos = 0;
  for (;;) {
    const std::size_t mapAt = xml.find("<map", pos);
    if (mapAt == std::string::npos) break;
    const std::size_t mapEnd = xml.find("</map>", mapAt);
    const bool isFrom = xml.compare(mapAt, 16, "<map name=\"FROM\"") == 0;
    for (std::size_t s = xml.find("<section>", mapAt); isFrom && s < mapEnd; s = xml.find("<section>", s + 1)) {
      const std::size_t start = s + 9, stop = xml.find("</section>", start);
      const std::vector<std::string> tokens = Tokens(xml.substr(start, stop - start));
      std::array<std::string, 8> image;
      for (std::size_t tok = 0; tok < tokens.size() && tok < 8; ++tok)
        if (tokens[tok] != "-") image[7 - tok] = tokens[tok];
      images.push_back(image);
    }
    pos = mapEnd;
  }
  return images;
}

// The device after the program and verify files of the design's output file that starts with FROM
// image firstImage (the files' FROM programming carries that image).
inline State Derive(const Job& job, const fs::path& bundle, std::size_t firstImage) {
  State s;
  const fs::path ddf = job.Ddf(bundle);
  auto info = DdfSection(ddf, "DEVICE_PROG_INFO");
  s.idcode = Upper(info["IDCODE"]);

  // Array: the rows are shifted from the last token back, each token from its last character;
  // the device cuts that stream into rows of its own length.
  const std::vector<std::string> tokens = Tokens(ReadWholeFile(job.core));
  s.rowsEncrypted = job.Encrypted(job.coreEncrypt);
  const std::size_t rowBits = std::stoul(info[s.rowsEncrypted ? "EncRowBits" : "RowBits"]);
  const std::size_t rowCount = std::stoul(info["NumberOfMapRows"]);
  std::string rowsInFileOrder;
  for (std::size_t i = 1; i < tokens.size(); ++i) rowsInFileOrder += tokens[i];
  std::string stream = Reversed(rowsInFileOrder);
  stream.resize(std::max(stream.size(), rowBits * rowCount), '0');
  for (std::size_t r = 0; r < rowCount; ++r) s.rows.push_back(stream.substr(r * rowBits, rowBits));
  s.rlock = Reversed(tokens.at(0));
  s.rlock.resize(rowBits, '0');

  // FROM: erased, then every page written with ones, then the image's pages.
  s.fromPages.fill(std::string(32, 'F'));
  const auto images = FromImages(job.fromMap);
  if (firstImage < images.size())
    for (int page = 0; page < 8; ++page)
      if (!images[firstImage][static_cast<std::size_t>(page)].empty())
        s.fromPages[static_cast<std::size_t>(page)] = BinaryToHex(images[firstImage][static_cast<std::size_t>(page)]);

  // NVM: each partition padded with zero bytes to whole pages of 128 bytes.
  for (const Job::Nvm& nvm : job.nvms) {
    for (const Partition& p : ReadNvmFile(nvm.file)) {
      const long long base = ((static_cast<long long>(nvm.module & 3) << 20) | p.address) >> 8 << 8;
      const std::size_t pages = (p.bytes.size() + 127) / 128;
      for (std::size_t k = 0; k < pages; ++k) {
        NvmPage page;
        page.address = base + 256 * static_cast<long long>(k);
        page.protect = p.flags[0] | (p.flags[1] << 1) | (p.flags[2] << 2);
        page.encrypted = job.Encrypted(nvm.encrypt);
        for (std::size_t b = 0; b < 128; ++b) {
          const std::size_t at = k * 128 + b;
          page.data += Hex(at < p.bytes.size() ? p.bytes[at] : 0, 2);
        }
        s.nvmPages.push_back(page);
      }
    }
  }
  std::sort(s.nvmPages.begin(), s.nvmPages.end(),
            [](const NvmPage& a, const NvmPage& b) { return a.address < b.address; });

  s.urow = Hex(DesignChecksum(rowsInFileOrder), 4) + "FF" + Ch7DesignName(job.name) + "FFFFFFF3";

  // Keys and locks are written by the security section, which runs only with a pass key; a design
  // key the files use without writing it is one the device already holds.
  const bool keysWritten = !job.passKeyFile.empty();
  if (keysWritten) s.ukey = KeyOfFile(job.passKeyFile);
  if (!job.aesKeyFile.empty() && (keysWritten || job.NeedsStoredDmk())) s.dmk = KeyOfFile(job.aesKeyFile);
  if (keysWritten) {
    s.hasUlock = true;
    s.usercode = Upper(job.usercode.empty() ? "00000000" : job.usercode);
    const int lockCount = job.family == "KORVAS" ? 24 : 12;
    s.lockBits = "#";
    for (int bit = lockCount - 1; bit >= 0; --bit) s.lockBits += ((job.lockBits >> bit) & 1) ? '1' : '0';
  }
  return s;
}

}  // namespace expected
