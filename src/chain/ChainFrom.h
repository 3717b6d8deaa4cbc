#pragma once
// FROM regions the chain builder hands in per device number, named and mapped with a "_DEV" suffix.
#include <string>
#include <vector>

#include "chain/ChainState.h"
#include "data/RegionInfo.h"
#include "gadro/GadroParameterMap.h"

// Appends the region (its name trimmed, at most 255 characters) from (startPage, startWord) down to
// (endPage, endWord) to the device's; false for a name, device or position it cannot hold.
bool SetCbeFromRegionInfo(gadroChainState& chain, const char* regionName, int device, int startPage, int startWord,
                          int endPage, int endWord);
// The device's regions; with create, an empty list is made for a device without one. Null when
// there is none (or no memory).
std::vector<RegionInfo>* getCbeVecRegionInfo(gadroChainState& chain, int device, bool create);
// "FromPage0Translation" to "FromPage7Translation" of the device's regions into its store; false
// when the device has no store or no regions.
bool DoCbeFromRegionTranslation(gadroChainState& chain, int device);
// out = the region's name for a tag with "region_name", its length in bits for "region_length";
// false and out unchanged for any other tag.
bool gadroCbeInsertFromRegionInfo(const RegionInfo& region, const std::string& tag, std::string& out);
// "ChainFromMask" and "ChainFromPage0Fill" to "ChainFromPage7Fill" of the device's regions into the
// store (gadro/GadroCbeInterface.h, InsertFromRegionFill).
bool InsertCbeFromRegionFill(gadroChainState& chain, ParameterMap* store, int device);
