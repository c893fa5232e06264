#pragma once

#include "core/base/usertexts.h"

#include <QString>

// The viewer's user texts as Qt strings, in the language the viewer runs in. Any thread.
namespace uitext {

// Text `id` of the string table.
inline QString Text(TextId id) {
    return QString::fromStdString(usertexts::Text(id));
}

}  // namespace uitext
