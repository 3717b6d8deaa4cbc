#include "ErrorRecord.h"

#include <cstdio>

namespace gadrotool {

namespace {

std::vector<ErrorRecord>& Kept() {
  static std::vector<ErrorRecord> records;
  return records;
}

}  // namespace

std::string ErrorRecord::Text() const {
  std::string text = context.empty() ? std::string() : context + ": ";
  if (!file.empty()) {
    text += file;
    if (line != 0) text += ":" + std::to_string(line);
    if (line != 0 && column != 0) text += ":" + std::to_string(column);
    text += ": ";
  }
  if (!key.empty()) text += key + ": ";
  text += message;
  if (!rule.empty()) text += " [" + rule + "]";
  return text;
}

void ReportError(const std::string& lead, ErrorRecord record) {
  std::fprintf(stderr, "%s%s\n", lead.c_str(), record.Text().c_str());
  KeepError(std::move(record));
}

void KeepError(ErrorRecord record) { Kept().push_back(std::move(record)); }

const std::vector<ErrorRecord>& ReportedErrors() { return Kept(); }

Json ErrorsJson(const std::vector<ErrorRecord>& records) {
  Json list = Json::Array();
  for (const ErrorRecord& record : records) {
    Json item = Json::Object();
    item.Set("kind", record.kind);
    if (!record.context.empty()) item.Set("context", record.context);
    item.Set("file", record.file.empty() ? Json() : Json(record.file));
    item.Set("line", record.line == 0 ? Json() : Json(record.line));
    if (record.column != 0) item.Set("column", record.column);
    if (!record.key.empty()) item.Set("key", record.key);
    if (!record.rule.empty()) item.Set("rule", record.rule);
    item.Set("message", record.message);
    list.Push(std::move(item));
  }
  return list;
}

}  // namespace gadrotool
