// cpu_level.h: the processor level from CPUID, decoded by pure functions of the register values.
#pragma once

#include <cstdint>

#include "platform/win32.h"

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
