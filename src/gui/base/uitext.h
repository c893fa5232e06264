#pragma once

#include "core/base/usertexts.h"

#include <QString>

#include <string_view>

// The viewer's user texts as Qt strings, in the language the viewer runs in. Any thread.
namespace uitext {

// Text `id` of the string table.
inline QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

// `english` or `korean`, whichever is the viewer's language.
inline QString Pick(std::string_view english, std::string_view korean) {
    return QString::fromStdString(usertexts::Pick(english, korean));
}

}  // namespace uitext
