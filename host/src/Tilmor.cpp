#include "host/Tilmor.h"

#include <climits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "HostFileText.h"
#include "host/DefConfig.h"
#include "host/HostInputFile.h"
#include "host/SysPrint.h"

namespace {

constexpr long long kMaxGridSide = 1000000;
// A geometry file lists the grid and the cells that carry a macro or a pad, one line each.
constexpr std::size_t kMaxGeometryBytes = 64 << 20;

struct GeometryCell {
  int code;
  std::string pad;
};

class GeometryWorld : public Tilmor {
 public:
  int rows = 0;
  int cols = 0;
  std::unordered_map<unsigned long long, GeometryCell> cells;  // sparse: unlisted cells are code 0, pad ""

  static unsigned long long Key(int col, int row) {
    return (static_cast<unsigned long long>(static_cast<unsigned>(col)) << 32) | static_cast<unsigned>(row);
  }

  int GetNumTileRows() const override { return rows; }
  int GetNumTileCols() const override { return cols; }
  TilmorMTYPE GetMtypeOfLoc(int col, int row) const override {
    const GeometryCell* cell = Find(col, row);
    return TilmorMTYPE{cell ? cell->code : 0, 0};
  }
  const char* GetPadNameFromIoLoc(int col, int row) const override {
    const GeometryCell* cell = Find(col, row);
    return cell ? cell->pad.c_str() : "";
  }

 private:
  const GeometryCell* Find(int col, int row) const {
    auto found = cells.find(Key(col, row));
    return found == cells.end() ? nullptr : &found->second;
  }
};

// Null, with error naming file and line, when the file is malformed.
std::unique_ptr<GeometryWorld> ParseGeometry(const std::string& path, const std::string& content, std::string& error) {
  auto world = std::make_unique<GeometryWorld>();
  struct PendingCell {
    int line;
    long long col, row;
  };
  std::vector<PendingCell> pending;  // checked against the grid once ROWS and COLS are known
  int rowsLine = 0;
  int colsLine = 0;
  int lastLine = 0;
  std::vector<std::string> fields;
  std::vector<int> columns;
  std::string reason;
  bool ok = host_text::ForEachLine(content, [&](int line, const std::string& text) {
    lastLine = line;
    auto fail = [&](const std::string& what) {
      error = host_text::FormatFileError(path, line, what);
      return false;
    };
    // A field's text is never shown: the file may be no geometry file.
    auto failAt = [&](size_t field, const std::string& what) {
      error = host_text::FormatFileError(path, line, columns[field], what);
      return false;
    };
    if (!host_text::SplitFields(text, fields, reason, &columns)) return fail(reason);
    if (fields.empty()) return true;
    const std::string& keyword = fields[0];
    auto number = [&](size_t index, long long low, long long high, const char* what, long long& value) {
      if (!host_text::ParseNumber(fields[index], value) || value < low || value > high) {
        return failAt(index, std::string("bad ") + what);
      }
      return true;
    };
    if (keyword == "ROWS" || keyword == "COLS") {
      int& seenLine = keyword == "ROWS" ? rowsLine : colsLine;
      if (fields.size() != 2) {
        return failAt(0, keyword + " needs one number; the line has " + std::to_string(fields.size() - 1) + " fields after " +
                             keyword);
      }
      if (seenLine != 0) return fail("repeated " + keyword + " (first at line " + std::to_string(seenLine) + ")");
      long long value;
      if (!number(1, 0, kMaxGridSide, keyword == "ROWS" ? "row count" : "column count", value)) return false;
      (keyword == "ROWS" ? world->rows : world->cols) = static_cast<int>(value);
      seenLine = line;
      return true;
    }
    if (keyword == "CELL") {
      if (fields.size() != 4 && fields.size() != 5) {
        return failAt(0, "CELL needs <col> <row> <macro type code> [<pad name>]; the line has " +
                             std::to_string(fields.size() - 1) + " fields after CELL");
      }
      long long col, row, code;
      if (!number(1, 0, kMaxGridSide, "column", col) || !number(2, 0, kMaxGridSide, "row", row) ||
          !number(3, 0, INT_MAX, "macro type code", code)) {
        return false;
      }
      GeometryCell cell{static_cast<int>(code), fields.size() == 5 ? fields[4] : std::string()};
      if (!world->cells.emplace(GeometryWorld::Key(static_cast<int>(col), static_cast<int>(row)), std::move(cell)).second) {
        return failAt(0, "repeated cell " + std::to_string(col) + " " + std::to_string(row));
      }
      pending.push_back({line, col, row});
      return true;
    }
    return failAt(0, "unknown keyword (ROWS, COLS or CELL expected)");
  });
  if (!ok) return nullptr;
  if (rowsLine == 0 || colsLine == 0) {
    error = host_text::FormatFileError(path, lastLine, rowsLine == 0 ? "missing ROWS" : "missing COLS");
    return nullptr;
  }
  for (const PendingCell& cell : pending) {
    if (cell.col >= world->cols || cell.row >= world->rows) {
      error = host_text::FormatFileError(path, cell.line,
                                "cell " + std::to_string(cell.col) + " " + std::to_string(cell.row) +
                                    " outside the " + std::to_string(world->cols) + " x " +
                                    std::to_string(world->rows) + " grid");
      return nullptr;
    }
  }
  return world;
}

struct LoadedGeometry {
  std::string stamp;
  std::shared_ptr<GeometryWorld> world;  // null for a malformed file
  std::string error;
};

std::mutex g_worldsMutex;
std::map<std::string, LoadedGeometry> g_worlds;
// The database this thread was given last: kept alive for the thread while another thread
// replaces or releases the cached one, so that each thread's pointer stays valid until its own
// next TilmorGetWorld.
thread_local std::shared_ptr<GeometryWorld> t_lastWorld;

std::string GeometryPath() {
  if (const char* explicitPath = DefGetFL("GEOMETRY_FILE", __FILE__, __LINE__)) return explicitPath;
  const char* die = DefGetFL("DIE", __FILE__, __LINE__);
  if (die == nullptr || *die == '\0') return std::string();
  const char* root = DefGetFL("ZELVO_SW_ROOTDIR", __FILE__, __LINE__);
  const std::string folder = (root != nullptr && *root != '\0') ? std::string(root) + "/geometry/" : "geometry/";
  return folder + die + ".geo";
}

}  // namespace

Tilmor* TilmorGetWorld() {
  t_lastWorld.reset();
  const std::string path = GeometryPath();
  if (path.empty()) return nullptr;
  const std::string stamp = host_text::FileStamp(path);
  if (stamp.empty()) {
    SysPrintf("ERROR: %s: cannot open the geometry file\n", path.c_str());
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(g_worldsMutex);
    auto cached = g_worlds.find(path);
    if (cached != g_worlds.end() && cached->second.stamp == stamp) {
      if (cached->second.world == nullptr) SysPrintf("%s\n", cached->second.error.c_str());
      t_lastWorld = cached->second.world;
      return t_lastWorld.get();
    }
  }
  std::string content;
  std::string reason;
  switch (host_file::ReadInputFile(path, kMaxGeometryBytes, content, reason)) {
    case host_file::ReadStatus::kRead:
      break;
    case host_file::ReadStatus::kCannotOpen:
      SysPrintf("ERROR: %s: cannot open the geometry file\n", path.c_str());
      return nullptr;
    case host_file::ReadStatus::kRefused:
      SysPrintf("ERROR: %s: the geometry file %s\n", path.c_str(), reason.c_str());
      return nullptr;
  }
  LoadedGeometry loaded;
  loaded.stamp = stamp;
  loaded.world = ParseGeometry(path, content, loaded.error);
  if (loaded.world == nullptr) SysPrintf("%s\n", loaded.error.c_str());
  t_lastWorld = loaded.world;
  std::lock_guard<std::mutex> lock(g_worldsMutex);
  g_worlds[path] = std::move(loaded);
  return t_lastWorld.get();
}

void TilmorReset() {
  std::lock_guard<std::mutex> lock(g_worldsMutex);
  g_worlds.clear();
}

std::string TilmorGeometryFile() { return GeometryPath(); }
