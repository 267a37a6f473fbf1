// processor_features.h: what this processor offers the pixel kernels: the level from CPUID, decoded by
// pure functions of the register values, and AVX2; one feature set that every choice of a kernel reads.
#pragma once

#include <cstdint>

#include "platform/basic_types.h"

struct CpuidRegisters {
  uint32_t eax = 0;
  uint32_t ebx = 0;
  uint32_t ecx = 0;
  uint32_t edx = 0;
};

// Each flag is 0 or 1.
struct CpuFeatureFlags {
  BYTE bMMX = 0;
  BYTE bSSE = 0;
  BYTE bSSE2 = 0;
  BYTE bSSE41 = 0;
};

// The module-wide flags; they start as 0 and keep their values between detections.
extern CpuFeatureFlags g_CpuFeatureFlags;

// Leaf 0: the processor has a feature leaf when the highest leaf, read as signed, is above 0.
bool HasFeatureLeaf(const CpuidRegisters& leaf0);

// Leaf 1: MMX = EDX bit 23, SSE = EDX bit 25, SSE2 = EDX bit 26, SSE4.1 = ECX bit 19.
void ApplyFeatureLeaf(const CpuidRegisters& leaf1, CpuFeatureFlags& flags);

// 4 with SSE4.1, else 3 with SSE2, else 2 with SSE, else 1 with MMX, else 0.
int CpuLevelFromFlags(const CpuFeatureFlags& flags);

// The whole detection over any CPUID source (a callable taking the leaf): reads leaf 1 only when
// leaf 0 announces it, otherwise leaves the flags as they are.
template <typename Cpuid>
int DetectCpuLevelWith(Cpuid&& cpuid, CpuFeatureFlags& flags) {
  if (HasFeatureLeaf(cpuid(0u))) ApplyFeatureLeaf(cpuid(1u), flags);
  return CpuLevelFromFlags(flags);
}

// Executes CPUID on this processor.
CpuidRegisters ExecuteCpuid(uint32_t leaf);

// Detection on this processor into g_CpuFeatureFlags; the filter's DetectCpuLevel stores the result.
int DetectProcessorCpuLevel();

// The feature set the kernels are chosen by. The level picks the YUY2-to-ARGB variant (through the
// filter's SelectColorConverter); AVX2 picks the 256-bit passes of the other kernels.
struct ProcessorFeatures {
  int level = 0;
  bool avx2 = false;  // the instructions, and a system that saves the 256-bit registers
};

// This processor's features, detected once; detection leaves g_CpuFeatureFlags alone.
ProcessorFeatures DetectedProcessorFeatures();

// The features every choice of a kernel reads: the detected ones, or those of the innermost
// ProcessorFeaturesOverride alive.
ProcessorFeatures CurrentProcessorFeatures();

// Makes the choices see other features while it lives, so a test can take the SSE2 passes on an AVX2
// processor. The features must not exceed the detected ones where a kernel is then run.
class ProcessorFeaturesOverride {
 public:
  explicit ProcessorFeaturesOverride(ProcessorFeatures features);
  ~ProcessorFeaturesOverride();
  ProcessorFeaturesOverride(const ProcessorFeaturesOverride&) = delete;
  ProcessorFeaturesOverride& operator=(const ProcessorFeaturesOverride&) = delete;

 private:
  ProcessorFeatures m_features;
  const ProcessorFeatures* m_previous;
};
