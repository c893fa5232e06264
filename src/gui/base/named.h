#pragma once

#include <QString>

// `object` with the object name `name`, for building widget trees in one expression; tests and
// the accessibility tree find the widgets by these names.
template <typename Object>
Object* Named(Object* object, const char* name) {
    object->setObjectName(QString::fromLatin1(name));
    return object;
}
