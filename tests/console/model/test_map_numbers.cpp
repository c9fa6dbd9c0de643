// The generated module and parameter numbers: pinned here by hand, and checked against the name
// table, so that the header and the descriptor tables can never count differently.

#include <gtest/gtest.h>

#include <string>

#include "console/link/ModuleNameTable.h"
#include "console/model/DescriptorTables.h"
#include "console/model/map/MapNumbers.h"

namespace {

struct NumberCase {
    int module, parameter;              // from the generated header
    int pinnedModule, pinnedParameter;  // written by hand
    const char *moduleName, *paramName; // as the map spells them
    int element;                        // the number the console's messages use
};

// Parameters are counted by name record; 196, 315 and 360 are where that differs from the element.
const NumberCase kCases[] = {
    {NSMapModule::kNumModules, 0, 0, 0, "kNumModules", nullptr, -1},
    {NSMapModule::kSetupCue, NSMapParam::kSetupCue::kCueActive, 206, 4, "kSetupCue", "kCueActive", 4},
    {NSMapModule::kSetupCue, NSMapParam::kSetupCue::kCueDigitalLevel, 206, 14, "kSetupCue",
     "kCueDigitalLevel", 14},
    {NSMapModule::kSetupDIOCascadeLink, NSMapParam::kSetupDIOCascadeLink::kCascadeLinkLCDPage, 196, 7,
     "kSetupDIOCascadeLink", "kCascadeLinkLCDPage", 7},
    {NSMapModule::kSetupDIOCascadeLink, NSMapParam::kSetupDIOCascadeLink::kCascadeLinkBrightness, 196, 8,
     "kSetupDIOCascadeLink", "kCascadeLinkBrightness", 7},
    {NSMapModule::kSetupDIOCascadeLink, NSMapParam::kSetupDIOCascadeLink::kCascadeLinkMute8, 196, 27,
     "kSetupDIOCascadeLink", "kCascadeLinkMute8", 26},
    {NSMapModule::kBackupCommIndicator, NSMapParam::kBackupCommIndicator::kIndicatorUSB, 315, 1,
     "kBackupCommIndicator", "kIndicatorUSB", 4},
    {NSMapModule::kQRXDisplayName, NSMapParam::kQRXDisplayName::kQRXSceneLastName2, 360, 1, "kQRXDisplayName",
     "kQRXSceneLastName2", 2},
    {NSMapModule::kBackupDIOCascade, NSMapParam::kBackupDIOCascade::kBackupDIOCascadeOn, 401, 0,
     "kBackupDIOCascade", "kBackupDIOCascadeOn", 0},
};

TEST(MapNumbers, NamesNumberModulesAndParametersAsTheTablesDo) {
    for (const NumberCase& c : kCases) {
        SCOPED_TRACE(c.moduleName);
        EXPECT_EQ(c.module, c.pinnedModule);
        EXPECT_EQ(c.parameter, c.pinnedParameter);
        ASSERT_NE(moduleName(c.module), nullptr);
        EXPECT_EQ(std::string(moduleName(c.module)), c.moduleName);
        if (c.paramName == nullptr)
            continue;
        ASSERT_NE(elementName(c.module, c.parameter), nullptr);
        EXPECT_EQ(std::string(elementName(c.module, c.parameter)), c.paramName);
        EXPECT_EQ(parameterToElement(c.module, c.parameter), c.element);
        EXPECT_LT(unsigned(c.parameter), CElementDescParser().descriptor(unsigned(c.module)).paramCount());
    }
}

} // namespace
