#pragma once

#include "core/bus/notification.h"

// A receiver of bus notifications. update() runs on the bus's dispatcher thread only;
// `notification` is valid for the duration of the call (its shared values may be kept).
// A listener handles the kinds it cares about and ignores the rest.
class IListener {
public:
    virtual ~IListener() = default;
    virtual void update(const bus::Notification& notification) = 0;
};
