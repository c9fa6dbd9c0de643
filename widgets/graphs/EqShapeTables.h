// The response shapes the EQ curve calculator and the graphic-EQ curve add up, written at build
// time by tools/eqshapegen from the responses in EqShapeDesign.h. Levels are 512 per decibel.
#pragma once

#include "widgets/graphs/EqShapeDesign.h"

#include <cstdint>

// One stored shape. Symmetric shapes (kind 0) hold positions bound … 240 (the band frequency at
// 240); one-sided shapes (kind 2) hold positions 0 … bound − 1, the full effect at position 0 and
// nothing from bound on.
struct EqShape {
    std::uint8_t kind;
    std::uint8_t reserved;
    std::uint16_t bound;
    const std::int16_t* levels;
};

constexpr std::uint8_t kEqShapeSymmetric = EqShapeDesign::kEqShapeSymmetricKind;
constexpr std::uint8_t kEqShapeOneSided = EqShapeDesign::kEqShapeOneSidedKind;

// Type 1: Q index × 24 + (decibels − 1).
extern const EqShape gEqPeakShapes[EqShapeDesign::kPeakShapeCount];
// Type 7: 1 dB peaks by Q index.
extern const EqShape gEqPeak1dbShapes[EqShapeDesign::kPeak1dbShapeCount];
// Types 2 and 3: sub-table × 89 + Q index; high-pass shapes (the low-pass is their mirror).
extern const EqShape gEqFilterShapes[EqShapeDesign::kFilterShapeCount];
// Type 6: by Q index.
extern const EqShape gEqGraphicShapes[EqShapeDesign::kGraphicShapeCount];
// Types 4 and 5: [table][half decibels − 1]; table 0 is chosen by sub-table 1. Low shelves (the
// high shelf is their mirror).
extern const EqShape gEqShelfShapes[EqShapeDesign::kShelfTables][EqShapeDesign::kShelfSteps];

// Graphic-EQ half-shapes: positions first … 270 (the band centre at 270).
struct GeqHalfShape {
    std::uint16_t first;
    const std::int16_t* levels;
};
// [width class][decibels − 1]
extern const GeqHalfShape gGeqHalfShapes[EqShapeDesign::kGeqClasses][EqShapeDesign::kGeqSteps];
