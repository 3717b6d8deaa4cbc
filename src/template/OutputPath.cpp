// The one output path of the STAPL text: every character goes through here, feeding the running
// CRC, and bit values are given their text on their first write, kept beside their bits.
#include <array>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "GadroGenerator.h"
#include "frame/gadroHexDigit.h"
#include "host/SysOutput.h"
#include "template/BufferTexts.h"
#include "template/OutputFile.h"
#include "template/OutputRun.h"

namespace {

// Reflected table of the polynomial x^16 + x^12 + x^5 + 1 (0x8408), one entry per byte value.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned value = 0; value < 256; ++value) {
    uint16_t reg = static_cast<uint16_t>(value);
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) ? static_cast<uint16_t>((reg >> 1) ^ 0x8408) : (reg >> 1);
    table[value] = reg;
  }
  return table;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

}  // namespace

GadroGenerator::ccitt_crc::ccitt_crc() : m_register(0xFFFF) {}

void GadroGenerator::ccitt_crc::init_crc() { m_register = 0xFFFF; }

void GadroGenerator::ccitt_crc::compute_crc(unsigned char byte) {
  compute_crc(reinterpret_cast<const char*>(&byte), 1);
}

void GadroGenerator::ccitt_crc::compute_crc(const char* text, std::size_t length) {
  uint16_t reg = m_register;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    // Carriage returns are left out so that the value does not depend on the line-end convention.
    if (byte == '\r') continue;
    reg = static_cast<uint16_t>((reg >> 8) ^ kCrcTable[(reg ^ byte) & 0xFF]);
  }
  m_register = reg;
}

uint16_t GadroGenerator::ccitt_crc::crc_value() const { return static_cast<uint16_t>(m_register ^ 0xFFFF); }

GadroGenerator::HexString::HexString(uint16_t value, const std::string& prefix) : m_str(prefix) {
  m_str.reserve(prefix.size() + 4);
  byte(value >> 8);
  byte(value & 0xFF);
}

GadroGenerator::HexString::HexString(const std::vector<unsigned char>& bytes, int bitCount, const std::string& prefix)
    : m_str(prefix) {
  if (bitCount <= 0) return;
  // Only the bytes the bit count covers; a shorter vector is read as far as it goes.
  const std::size_t wanted = (static_cast<std::size_t>(bitCount) + 7) / 8;
  const std::size_t count = std::min(wanted, bytes.size());
  if (count == 0) return;
  const std::size_t digits = 2 * count;
  m_str.reserve(prefix.size() + digits + digits / 76 + 1);

  const unsigned last = bytes[count - 1];
  const int partial = bitCount % 8;
  if (count == wanted && partial >= 1 && partial <= 4) {
    m_str.push_back(nibble(last & 0x0F));
  } else {
    byte(last);
  }
  std::size_t written = 0;
  for (std::size_t i = count - 1; i-- > 0;) {
    byte(bytes[i]);
    if (++written % 38 == 0) m_str.push_back('\n');
  }
}

const std::string& GadroGenerator::HexString::GetStr() const { return m_str; }

char GadroGenerator::HexString::nibble(unsigned value) { return gadroHexDigit(value); }

void GadroGenerator::HexString::byte(unsigned value) {
  m_str.push_back(gadroHexDigit(value >> 4));
  m_str.push_back(gadroHexDigit(value));
}

bool gadroOutputStream::Open(const std::string& fileName, bool holdsKeys, std::string& reason) {
  if (m_open) close();
  if (SysOutputSinkSet()) {
    m_buffer = SysOpenOutputBuffer(fileName, holdsKeys);
    if (m_buffer == nullptr) reason = "refused by the host's output sink";
  } else {
    // Created here first, where the system says why it cannot be; the stream then opens it.
    const mode_t mode = holdsKeys ? (S_IRUSR | S_IWUSR) : (S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
    const int descriptor = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (descriptor < 0) {
      reason = std::error_code(errno, std::generic_category()).message();
      setstate(std::ios::failbit);
      return false;
    }
    // An earlier file of that name keeps its mode on O_CREAT.
    if (holdsKeys) (void)::fchmod(descriptor, S_IRUSR | S_IWUSR);
    ::close(descriptor);
    auto file = std::make_unique<std::filebuf>();
    if (file->open(fileName, std::ios::out | std::ios::trunc) != nullptr) {
      m_buffer = std::move(file);
    } else {
      reason = std::error_code(errno, std::generic_category()).message();
    }
  }
  if (m_buffer == nullptr) {
    setstate(std::ios::failbit);
    return false;
  }
  rdbuf(m_buffer.get());  // clears the state
  m_open = true;
  return true;
}

void gadroOutputStream::close() {
  if (!m_open) return;
  m_open = false;
  if (auto* file = dynamic_cast<std::filebuf*>(m_buffer.get())) {
    if (file->close() == nullptr) setstate(std::ios::failbit);
  } else if (m_buffer->pubsync() != 0) {
    setstate(std::ios::failbit);
  }
}

bool gadroOpenOutputFile(gadroOutputStream& file, const std::string& fileName, bool holdsKeys, std::string& reason) {
  return file.Open(fileName, holdsKeys, reason);
}

void GadroGenerator::gadroWriteFileWithCRC(const std::string& text) {
  // Once another file of the run has failed, this one is given up as well.
  if (m_outputRun != nullptr && m_outputRun->Stopped()) {
    m_progFile.setstate(std::ios::failbit);
    return;
  }
  m_crc.compute_crc(text.data(), text.size());
  m_progFile.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void GadroGenerator::gadroWriteFileWithCRC(rpParameter& parameter) {
  if (m_outputRun != nullptr && m_outputRun->Stopped()) {
    m_progFile.setstate(std::ios::failbit);
    return;
  }
  if (parameter.m_isBuffer != 0 && !parameter.m_hasText &&
      (m_bufferTexts == nullptr || !m_bufferTexts->Take(parameter))) {
    parameter.m_text = parameter.m_buffer != nullptr ? gadroMakeBufferText(*parameter.m_buffer, parameter.m_compressed)
                                                     : std::string();
    parameter.m_hasText = true;
  }
  gadroWriteFileWithCRC(parameter.m_text);
}

void GadroGenerator::gadroWriteSpaceWithCRC(int count) {
  static const std::string kSpaces(64, ' ');
  while (count > 0) {
    const int chunk = std::min<int>(count, static_cast<int>(kSpaces.size()));
    m_crc.compute_crc(kSpaces.data(), static_cast<std::size_t>(chunk));
    m_progFile.write(kSpaces.data(), chunk);
    count -= chunk;
  }
}

void GadroGenerator::gadroEndLineWithCRC() {
  m_crc.compute_crc('\n');
  m_progFile.put('\n');
}
