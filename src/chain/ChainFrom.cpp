// FROM regions the chain builder hands in per device, named and mapped with a "_DEV" suffix.
#include "chain/ChainFrom.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "data/FromGeometry.h"
#include "data/FromMap.h"
#include "gadro/GadroFromGeometry.h"
#include "gadro/GadroParameterKeys.h"
#include "gadro/GadroStaplNames.h"
#include "template/StoreLookup.h"

namespace {
constexpr std::size_t kMaxRegionName = 255;
constexpr int kFromPages = gadroFrom::kPages;
constexpr int kPageWords = gadroFrom::kWordsPerPage;
constexpr int kWordBits = gadroFrom::kWordBits;

bool onPage(int page, int word) { return page >= 0 && page < kFromPages && word >= 0 && word < kPageWords; }
}  // namespace

bool SetCbeFromRegionInfo(gadroChainState& chain, const char* regionName, int device, int startPage, int startWord,
                          int endPage, int endWord) {
  if (regionName == nullptr || std::strlen(regionName) > kMaxRegionName) return false;
  if (device < 0 || device > chain.m_cbeDeviceCount) return false;
  // The page translations are indexed by page: a position off the FROM cannot be mapped.
  if (!onPage(startPage, startWord) || !onPage(endPage, endWord)) return false;
  // A region runs downwards from its start; an end above it would give a negative or wrong length.
  if (startPage < endPage || (startPage == endPage && startWord < endWord)) return false;

  RegionInfo region;
  region.SetName(GadroStaplNames::RegionName(regionName, device));
  region.AddRegionSpec(startPage, startWord, endPage, endWord);
  region.GetMap(GadroStaplNames::PageBufferName(device));

  std::vector<RegionInfo>* regions = getCbeVecRegionInfo(chain, device, true);
  if (regions == nullptr) return false;
  regions->push_back(region);
  return true;
}

std::vector<RegionInfo>* getCbeVecRegionInfo(gadroChainState& chain, int device, bool create) {
  if (chain.m_cbeRegionInfos == nullptr) {
    chain.m_cbeRegionInfos.reset(new (std::nothrow) std::map<int, std::unique_ptr<std::vector<RegionInfo>>>);
    if (chain.m_cbeRegionInfos == nullptr) return nullptr;
  }
  const auto entry = chain.m_cbeRegionInfos->find(device);
  if (entry != chain.m_cbeRegionInfos->end()) return entry->second.get();
  if (!create) return nullptr;
  std::unique_ptr<std::vector<RegionInfo>> regions(new (std::nothrow) std::vector<RegionInfo>);
  if (regions == nullptr) return nullptr;
  std::vector<RegionInfo>* result = regions.get();
  (*chain.m_cbeRegionInfos)[device] = std::move(regions);
  return result;
}

bool DoCbeFromRegionTranslation(gadroChainState& chain, int device) {
  ParameterMap* store = chain.DeviceStore(device);
  std::vector<RegionInfo>* regions = getCbeVecRegionInfo(chain, device, false);
  if (store == nullptr || regions == nullptr) return false;
  return doFromRegionTranslation(store, *regions);
}

bool gadroCbeInsertFromRegionInfo(const RegionInfo& region, const std::string& tag, std::string& out) {
  if (tag.find("region_name") != std::string::npos) {
    out = region.GetName();
    return true;
  }
  if (tag.find("region_length") != std::string::npos) {
    out = std::to_string(region.GetBitLength());
    return true;
  }
  return false;
}

bool InsertCbeFromRegionFill(gadroChainState& chain, ParameterMap* store, int device) {
  const std::string buffer = GadroStaplNames::PageBufferName(device);
  unsigned mask = 0;
  std::string fill[kFromPages];
  if (const std::vector<RegionInfo>* regions = getCbeVecRegionInfo(chain, device, false)) {
    for (const RegionInfo& region : *regions) {
      // Region bits high to low over words high to low, the layout of the page translations.
      int bit = region.GetBitLength() - 1;
      for (const RegionInfo::RegionSpec& span : region.m_specs) {
        const int low = GadroFromGeometry::WordIndex(span.m_endPage, span.m_endWord);
        for (int at = GadroFromGeometry::WordIndex(span.m_startPage, span.m_startWord); at >= low;
             --at, bit -= kWordBits) {
          const int page = at / kPageWords;
          const int word = at % kPageWords;
          mask |= 1u << page;
          fill[page] += buffer + "[" + std::to_string(word * kWordBits + kWordBits - 1) + ".." +
                        std::to_string(word * kWordBits) + "] = " + region.GetName() + "[" + std::to_string(bit) +
                        ".." + std::to_string(bit - kWordBits + 1) + "];\n";
        }
      }
    }
  }
  char maskText[3];
  std::snprintf(maskText, sizeof maskText, "%02X", mask);
  bool stored = gadroSetParameter(gadroKey::kChainFromMask, store, maskText);
  for (int page = 0; page < kFromPages; ++page) {
    stored = gadroSetParameter(gadroKey::Indexed(gadroKey::kChainFromPageFill, page), store, fill[page]) && stored;
  }
  return stored;
}
