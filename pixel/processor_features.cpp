// processor_features.cpp: CPUID decoding, the call of the instruction itself, and the feature set.
#include "pixel/processor_features.h"

#include <cpuid.h>

#include <atomic>

// DetectProcessorCpuLevel reads and writes these fields one byte at a time, so its readers get no
// snapshot of the whole set.
CpuFeatureFlags g_CpuFeatureFlags;

namespace {

// Every filter construction detects again, possibly on several threads at once; all store the same
// values, through relaxed atomic access.
BYTE LoadFlag(BYTE& flag) {
  return std::atomic_ref<BYTE>(flag).load(std::memory_order_relaxed);
}
void StoreFlag(BYTE& flag, BYTE value) {
  std::atomic_ref<BYTE>(flag).store(value, std::memory_order_relaxed);
}

BYTE Bit(uint32_t value, int bit) {
  return static_cast<BYTE>((value >> bit) & 1u);
}

}  // namespace

// Leaf 0 returns the highest basic leaf in eax. The signed test rejects 0 and also values with the
// top bit set, such as 0x80000000.
bool HasFeatureLeaf(const CpuidRegisters& leaf0) {
  return static_cast<int32_t>(leaf0.eax) > 0;
}

void ApplyFeatureLeaf(const CpuidRegisters& leaf1, CpuFeatureFlags& flags) {
  flags.bMMX = Bit(leaf1.edx, 23);
  flags.bSSE = Bit(leaf1.edx, 25);
  flags.bSSE2 = Bit(leaf1.edx, 26);
  flags.bSSE41 = Bit(leaf1.ecx, 19);
}

// The newest set flag decides alone: SSE2 without SSE still gives 3.
int CpuLevelFromFlags(const CpuFeatureFlags& flags) {
  if (flags.bSSE41) return 4;
  if (flags.bSSE2) return 3;
  if (flags.bSSE) return 2;
  if (flags.bMMX) return 1;
  return 0;
}

CpuidRegisters ExecuteCpuid(uint32_t leaf) {
  CpuidRegisters r;
  __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

int DetectProcessorCpuLevel() {
  CpuFeatureFlags& shared = g_CpuFeatureFlags;
  // Starting from the shared values means a field that detection leaves alone is stored back
  // unchanged.
  CpuFeatureFlags flags;
  flags.bMMX = LoadFlag(shared.bMMX);
  flags.bSSE = LoadFlag(shared.bSSE);
  flags.bSSE2 = LoadFlag(shared.bSSE2);
  flags.bSSE41 = LoadFlag(shared.bSSE41);
  const int level = DetectCpuLevelWith(ExecuteCpuid, flags);
  StoreFlag(shared.bMMX, flags.bMMX);
  StoreFlag(shared.bSSE, flags.bSSE);
  StoreFlag(shared.bSSE2, flags.bSSE2);
  StoreFlag(shared.bSSE41, flags.bSSE41);
  return level;
}

namespace {

std::atomic<const ProcessorFeatures*> g_overriddenFeatures{nullptr};

}  // namespace

ProcessorFeatures DetectedProcessorFeatures() {
  // Initialised once, even when threads race here; the local flags keep g_CpuFeatureFlags
  // untouched.
  static const ProcessorFeatures detected = [] {
    CpuFeatureFlags flags;
    ProcessorFeatures features;
    features.level = DetectCpuLevelWith(ExecuteCpuid, flags);
    // The compiler's check covers both the instruction set and the system saving the 256-bit state.
    features.avx2 = __builtin_cpu_supports("avx2") != 0;
    return features;
  }();
  return detected;
}

ProcessorFeatures CurrentProcessorFeatures() {
  // The acquire pairs with the exchange in the constructor, so the features behind the pointer are
  // complete when copied. The override object must outlive such readers.
  const ProcessorFeatures* overridden = g_overriddenFeatures.load(std::memory_order_acquire);
  return overridden != nullptr ? *overridden : DetectedProcessorFeatures();
}

ProcessorFeaturesOverride::ProcessorFeaturesOverride(ProcessorFeatures features)
    : m_features(features),
      m_previous(g_overriddenFeatures.exchange(&m_features, std::memory_order_acq_rel)) {}

ProcessorFeaturesOverride::~ProcessorFeaturesOverride() {
  // Overrides nest and must end in reverse order. With A then B, ending A first would drop B's
  // features, and ending B would then reinstate a pointer into the dead A.
  g_overriddenFeatures.store(m_previous, std::memory_order_release);
}
