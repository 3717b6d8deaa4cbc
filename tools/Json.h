#pragma once
// JSON documents of the --json options: a value tree built in the order the members are set, written
// with two-space indentation. Text that is not UTF-8 is written with U+FFFD in place of each bad
// byte, so the document always parses.
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace gadrotool {

class Json {
 public:
  Json() = default;  // null
  Json(bool value) : m_kind(Kind::Bool), m_bool(value) {}
  template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  Json(T value) : m_kind(Kind::Number), m_text(std::to_string(value)) {}
  Json(const char* text) : m_kind(Kind::String), m_text(text) {}
  Json(std::string text) : m_kind(Kind::String), m_text(std::move(text)) {}

  // A number with a fixed count of decimals ("1.250"); not finite: null.
  static Json Decimal(double value, int decimals);
  static Json Object();
  static Json Array();

  // Adds a member to an object (keys are not checked for repeats: set each once).
  Json& Set(const std::string& key, Json value);
  // Appends an item to an array.
  Json& Push(Json value);

  // The whole document, ending with a newline.
  std::string Dump() const;

 private:
  enum class Kind { Null, Bool, Number, String, Array, Object };
  void Write(std::string& out, int indent) const;

  Kind m_kind = Kind::Null;
  bool m_bool = false;
  std::string m_text;
  std::vector<std::pair<std::string, Json>> m_members;  // array items have empty keys
};

// Prints the document on standard output.
void PrintJson(const Json& document);

}  // namespace gadrotool
