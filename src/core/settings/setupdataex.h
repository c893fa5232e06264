#pragma once

#include "core/base/expected.h"

#include <string>

// A device settings record that can be written to the device's card. The settings dialog's
// controller drives a record through these operations without knowing its device.
class CSetupDataEx {
public:
    virtual ~CSetupDataEx() = default;

    // Called before the record is shown for editing.
    virtual bool Prepare() { return true; }
    // Writes the record to its file; the Error's detail names what failed.
    virtual Expected<void> SaveToFile() { return {}; }
    // The complete text of the settings file, exactly as written.
    virtual std::string MakeFileText() const { return {}; }
};
