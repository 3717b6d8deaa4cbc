#pragma once
// The text of an SVF file, or of a piece of one: a run of characters that grows without clearing
// the room it takes (the formatters write every character they claim) and keeps that room when it
// is emptied, so that a buffer used again for the next piece takes no new memory.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

class svfTextBuffer {
 public:
  std::size_t Size() const { return m_size; }
  bool Empty() const { return m_size == 0; }
  std::string_view View() const { return {m_data.get(), m_size}; }
  void Clear() { m_size = 0; }
  void Reserve(std::size_t capacity) {
    if (capacity > m_capacity) Reallocate(capacity);
  }
  // n more characters at the end, for the caller to write.
  char* Extend(std::size_t n) {
    if (n > m_capacity - m_size) Reallocate(std::max(m_size + n, 2 * m_capacity));
    char* at = m_data.get() + m_size;
    m_size += n;
    return at;
  }
  void Append(std::string_view text) {
    if (!text.empty()) std::memcpy(Extend(text.size()), text.data(), text.size());
  }
  void PushBack(char c) { *Extend(1) = c; }

 private:
  void Reallocate(std::size_t capacity) {
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size != 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
  }

  std::unique_ptr<char[]> m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};
