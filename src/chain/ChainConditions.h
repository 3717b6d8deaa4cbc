#pragma once
// The facts the chain writer's conditions are tested against (template/NodeConditions.h).
#include "chain/ChainFlags.h"
#include "chain/ChainState.h"
#include "gadro/GadroParameterMap.h"
#include "template/NodeConditions.h"

// The facts of the device being written (chain.m_cbeDeviceIndex; 0 or less: the chain as a whole)
// from its store and flags (for the chain's action sections, the chain store's) and the NVM data
// handed in. debug: the debug flag of the generator.
gadroConditionFacts gadroCbeFacts(const gadroChainState& chain, const ParameterMap* store, const CbeFlags& flags,
                                      bool debug);
