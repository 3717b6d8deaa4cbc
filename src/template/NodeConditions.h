#pragma once
// The condition grammar of template elements (DEF, DEVICES, CBEDATA, SKIP, SERIAL, DEBUG, SEC,
// WRITE with ENCRYPT and SERIAL_FROM), written once for every writer. A writer states what it knows
// of the device in a facts record; the single-device writer fills it from its prepared data and
// the configuration, the chain writer from a device's store and flags (or, for the chain's action
// sections, from the chain store's).
#include <optional>
#include <string>

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

class gadroDOMDoc;

struct gadroConditionFacts {
  // SERIAL: how serialised FROM content is written; kUntested when the writer never writes it.
  enum class Serial { kUntested, kNone, kSma, kGeneric };

  // CBEDATA: "TRUE" content belongs to chain files, "FALSE" content to single-device files.
  bool chain = false;
  // DEF "PRG_BSR_SET_IO_=...": whether the boundary-scan I/O setting is "SAMPLE"; none when the
  // writer has no setting (no test).
  std::optional<bool> bsrSetIoSample;
  // DEF "DUAL_KEY_SUPPORT...": the device has dual keys; and they go with a pass key or a core
  // without security ("DKPASSKEYORNOCORESEC"); and with a secured core and no pass key
  // ("DKCORESECNOPASSKEY").
  bool dualKey = false;
  bool dualKeyPassKeyOrNoCoreSec = false;
  bool dualKeyCoreSecNoPassKey = false;
  // DEVICES: the die's internal name; none when it is not known (no test).
  std::optional<std::string> dieName;
  // SKIP="SECON", SEC="WRITE", WRITE="SILSIG": the security setting is programmed.
  bool securitySetting = false;
  // SKIP="SECON" with ENCRYPT="ON": the key data is there.
  bool keyData = false;
  // SEC="WRITE" with ENCRYPT="ON": the design key is there.
  bool designKey = false;
  // SEC="MATCH": the pass key is matched.
  bool passKey = false;
  // SKIP="SECONLY", WRITE="XFXC", "CORE", "FROM": core and FROM content is written; ENCRYPT of
  // WRITE="CORE" and "FROM": encrypted.
  bool writesCore = false;
  bool writesFrom = false;
  bool encryptCore = false;
  bool encryptFrom = false;
  // SERIAL_FROM of WRITE="FROM": the FROM content is serialised.
  bool serialFrom = false;
  Serial serial = Serial::kUntested;
  // SKIP="NONFIRST": the device is not the chain's first target.
  bool notFirstDevice = false;
  // DEBUG="ON".
  bool debug = false;
  // WRITE="NVM": NVM data is written; with ENCRYPT="ON" encrypted data is there, "OFF" plain data.
  bool nvm = false;
  bool nvmEncrypted = false;
  bool nvmPlain = false;
  // WRITE="SILSIG": a usercode to write.
  bool usercode = false;
};

// Whether the element is left out: its condition attributes, tested in the order above (the first
// that says skip decides), against the facts. The package checks of DEF ("CHECKING_PACKAGE_TYPE",
// "PRG_VERIFY_PACKAGE") read the configuration in every writer.
bool gadroConditionsSkip(xercesc::DOMNode* node, gadroDOMDoc& document, const gadroConditionFacts& facts);
