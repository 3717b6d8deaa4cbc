#pragma once
// The FROM stage: the FROM map file into the FROM state (images, address mask, regions) and the
// security state (the keys of its AES sections), and the region values of the template.
#include <string>
#include <vector>

#include "data/FromState.h"
#include "data/RegionInfo.h"
#include "data/SecurityState.h"
#include "gadro/GadroParameterMap.h"

// Reads the FROM map file, stores the regions' page translations in store and, when FROM
// encryption is on, encrypts the images; false (said with the file's name) for a file refused.
bool readFromMap(gadroFromState& from, gadroSecurityState& security, ParameterMap* store, const std::string& fileName);

// Stores "FromPage0Translation" to "FromPage7Translation" of the regions.
bool doFromRegionTranslation(ParameterMap* store, const std::vector<RegionInfo>& regions);

// Appends to out the value of a region tag for region regionNumber (from 1) of the FROM state.
void gadroInsertFromRegionInfo(const gadroFromState& from, int regionNumber, const std::string& tag, std::string& out);
