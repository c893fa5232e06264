/*
 * Finds a field by its tool name with a linear search of kSettingFields; the first match wins,
 * null when none matches.
 */
#include "core/settings/settingfields.h"

#include <algorithm>

const SettingField* FindSettingField(std::string_view name) {
    const auto found =
        std::find_if(kSettingFields.begin(), kSettingFields.end(),
                     [name](const SettingField& field) { return field.name == name; });
    return found == kSettingFields.end() ? nullptr : &*found;
}
