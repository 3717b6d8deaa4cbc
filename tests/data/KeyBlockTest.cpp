#include <gtest/gtest.h>

#include <vector>

#include "GadroGenerator.h"
#include "data/KeyBlock.h"
#include "data/Security.h"
#include "data/SecurityState.h"
#include "device/DeviceProfile.h"
#include "gadro/GadroParameterMap.h"
#include "host/DefConfig.h"
#include "host/SysPrint.h"
#include "host/ZelvoHeap.h"

namespace {

TEST(KeyBlock, BlocksComeFromTheHostHeapZeroedAndGoBack) {
  const long before = ZelvoHeapLiveBlocks();
  {
    gadroKeyBlock block = gadroNewKeyBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ZelvoHeapLiveBlocks(), before + 1);
    EXPECT_EQ(std::vector<unsigned char>(block.get(), block.get() + kGadroKeyBytes),
              std::vector<unsigned char>(kGadroKeyBytes, 0));
  }
  EXPECT_EQ(ZelvoHeapLiveBlocks(), before);
  {
    GadroGenerator generator;  // a generator takes key blocks only for the keys of a run
    EXPECT_EQ(ZelvoHeapLiveBlocks(), before);
  }
  EXPECT_EQ(ZelvoHeapLiveBlocks(), before);

  // A run's keys that replace the design key by the single-key device key return every block.
  DefResetAll();
  DefSetOption("CORE_INSTANTIATION", true);
  DefSetOption("SINGLE_KEY_ARM_DEVICE", true);
  DefSetVariable("PRG_INT_VALUE", "1 2 3 4");
  const SysPrintSink previous = SysSetPrintSink([](const std::string&) {});
  {
    GadroParameterData record;
    record.m_passCode = "00112233445566778899AABBCCDDEEFF";
    record.m_aesCode = "00112233445566778899AABBCCDDEEFF";
    const gadroDeviceProfile profile = gadroReadDeviceProfile();
    ASSERT_TRUE(profile.m_singleKey);
    ParameterMap store;
    gadroSecurityState security;
    ASSERT_EQ(gadroSetUpKeys(security, &store, record, profile), GadroErrorCode::eSuccess);
    EXPECT_NE(security.m_aesKey.get(), nullptr);
    EXPECT_EQ(ZelvoHeapLiveBlocks(), before + 2) << "pass key and AES key";
  }
  SysSetPrintSink(previous);
  DefResetAll();
  EXPECT_EQ(ZelvoHeapLiveBlocks(), before);
}

TEST(KeyBlock, WipeClearsTheBytes) {
  unsigned char bytes[16];
  for (unsigned char& b : bytes) b = 0xA5;
  gadroWipe(bytes, sizeof bytes);
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 16), std::vector<unsigned char>(16, 0));
  gadroWipe(nullptr, 16);
}

}  // namespace
