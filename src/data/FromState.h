#pragma once
// The FROM data of one run: the page images and regions of the FROM map, and the pages of the
// output file being written.
#include <list>
#include <string>
#include <vector>

#include "data/RegionInfo.h"
#include "data/gadroBitBuffer.h"

struct gadroFromState {
  // Every FROM image of the run, in file order (encrypted in place when FROM encryption is on).
  std::list<gadroBitBuffer> m_fromPages;
  // The images of the output file being written, pointing into m_fromPages.
  std::vector<gadroBitBuffer*> m_fromFilePages;
  std::vector<RegionInfo> m_fromRegions;
  // "#" and one character per FROM page, page 7 first.
  std::string m_fromAddressMask;
};
