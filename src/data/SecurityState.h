#pragma once
// The keys, the lock and the security choices of one run, as the security stage sets them up from
// the host's record; the FROM, NVM and array stages and the writers read them.
#include <cstdint>
#include <list>

#include "data/KeyBlock.h"
#include "data/gadroBitBuffer.h"

struct gadroSecurityState {
  // The key the data stages encrypt with, loaded from one of m_aesKeys for the time of one use.
  gadroKeyBlock m_aesKey;
  // The pass key bytes as the host wrote them; null without a pass key.
  gadroKeyBlock m_passKey;
  // The design key first (when there is one), then the keys of the FROM map's AES sections.
  std::list<gadroBitBuffer> m_aesKeys;
  uint32_t m_lockId = 0;
  bool m_encryptFrom = false;
  bool m_encryptCore = false;
  bool m_programSecuritySetting = false;
  bool m_programSecuredDev = false;
  // The lock row of the core data file.
  gadroBitBuffer m_rlockPattern;
};
