// A chain facade built when memory has run out: it throws nothing, and each call that needs its
// state fails with eOutOfMemory as its fault.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <vector>

#include "WithinMemory.h"
#include "gadro/GadroCbeInterface.h"
#include "gadro/GadroErrorCode.h"
#include "template/rpParameter.h"

namespace {
using GadroErrorCode::eOutOfMemory;
using GadroErrorCode::eSuccess;

// Takes every block the heap can still give, largest first, down to the smallest; the caller
// releases them.
void TakeAllMemory(std::vector<void*>& taken) {
  for (std::size_t size = std::size_t{1} << 24; size >= 8; size /= 2) {
    while (taken.size() < taken.capacity()) {
      void* block = ::operator new(size, std::nothrow);
      if (block == nullptr) break;
      taken.push_back(block);
    }
  }
}

void Release(std::vector<void*>& taken) {
  for (void* block : taken) ::operator delete(block);
  taken.clear();
}
}  // namespace

TEST(ChainFacadeMemory, AFacadeBuiltWithoutMemoryFailsEachCallWithOutOfMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit allows";
#else
  {
    GadroCbeInterface built;
    EXPECT_EQ(built.LastFault(), eSuccess);
    EXPECT_NE(built.GetMapParameter(), nullptr);
    EXPECT_EQ(built.LastFault(), eSuccess);
  }
  int signalNumber = 0;
  const int result = RunWithinMemory(32 << 10, [] {
    std::vector<void*> taken;
    taken.reserve(1 << 16);
    TakeAllMemory(taken);
    // Built while nothing is left; any exception here would end the child by a signal.
    GadroCbeInterface facade;
    Release(taken);
    if (facade.LastFault() != eOutOfMemory) return false;

    bool failed = true;
    failed = failed && facade.GetMapParameter() == nullptr && facade.LastFault() == eOutOfMemory;
    failed = failed && facade.GetMapParameter(1) == nullptr;
    ParameterMap* store = facade.NewMapParameter();
    failed = failed && !facade.ReadXMLfile(store) && facade.LastFault() == eOutOfMemory;
    delete store;  // a store the facade did not take stays the caller's
    failed = failed && !facade.InitCbeNvmModuleDatas(2);
    failed = failed && !facade.SetFromRegionInfo("R", 1, 0, 0, 0, 0);
    facade.OpenProgFile("/dev/null");
    failed = failed && facade.LastFault() == eOutOfMemory;
    failed = failed && !facade.WriteCbeStaplFileForNotes("none.xml", 1) && facade.LastFault() == eOutOfMemory;
    failed = failed && facade.NextCbeSection().section == eCbeComplete;
    failed = failed && !facade.CbeOrderProblem().empty();
    failed = failed && facade.CloseProgFile() == 1 && facade.LastFault() == eOutOfMemory;
    return failed;
  }, signalNumber);
  ASSERT_NE(result, -1) << "the facade was ended by signal " << signalNumber;
  ASSERT_NE(result, 3) << "the memory limit could not be set";
  EXPECT_EQ(result, 0);
#endif
}
