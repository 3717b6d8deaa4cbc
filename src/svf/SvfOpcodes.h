#pragma once
// The 8-bit instructions of the device's programming interface, each named once; every SVF
// section shifts them through svfInstruction (svf/SvfSteps.h).
#include <cstdint>

enum svfOpcode : uint8_t {
  kSvfMatchDmk = 0x0A,         // compare the design key check block
  kSvfNvmEncData = 0x0C,       // shift one encrypted NVM block
  kSvfNvmEncProgram = 0x0D,    // program the encrypted NVM page with its protection block
  kSvfIdcode = 0x0F,           // read the IDCODE
  kSvfEnable = 0x80,           // enter programming mode
  kSvfDisable = 0x81,          // leave programming mode
  kSvfProgramRow = 0x83,       // program the array row loaded
  kSvfNoop = 0x84,             // the status poll after a wait
  kSvfErase = 0x85,            // erase what the erase word selects
  kSvfAddress = 0x87,          // reset or increment the row address
  kSvfLoadRow = 0x89,          // load a plain array row
  kSvfWriteUkey = 0x8B,        // program the pass key
  kSvfProgramRlock = 0x8C,     // program the lock pattern loaded
  kSvfVerify0 = 0x8D,          // verify the row against its 0 cells
  kSvfVerify1 = 0x8E,          // verify the row against its 1 cells
  kSvfWriteDmk = 0x91,         // program the design key
  kSvfMatchUkey = 0x92,        // match the pass key
  kSvfFromProgram = 0x9B,      // program a plain FROM page (and the disturb of the user row)
  kSvfFromVerify = 0x9C,       // verify a plain FROM page
  kSvfFromEncVerify = 0x9D,    // verify an encrypted FROM page
  kSvfFromAddress = 0x9F,      // select a FROM page
  kSvfProgramUlock = 0xA3,     // program the user code and lock bits
  kSvfFromEncLoad = 0xA5,      // shift the first block of an encrypted FROM page
  kSvfFromEncProgram = 0xA6,   // program an encrypted FROM page with its second block
  kSvfProgramUrow = 0xA7,      // program the user row
  kSvfVerifyUrow = 0xA8,       // read the user row back
  kSvfNvmRead = 0xB7,          // read an NVM word
  kSvfNvmAddress = 0xB8,       // shift an NVM partition address
  kSvfNvmData = 0xB9,          // shift a plain NVM word
  kSvfNvmProgram = 0xBA,       // program the plain NVM page with its protection code
  kSvfInitAes = 0xDD,          // start the decryption engine
  kSvfLoadEncRow = 0xDF,       // load an encrypted array row
};
