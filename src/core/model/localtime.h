#pragma once

#include "core/model/recordinginfo.h"

#include <cstdint>

// Recording times as plain second counts, for arithmetic (durations, gaps, ends). The recorder
// keeps local time without a zone, so these count seconds on the local clock from 1970-01-01
// 00:00:00, without leap seconds or zone changes: the difference of two counts is the time the
// clock advanced between them.

// The count of `time`, which must be a valid calendar date and time of day.
std::int64_t ToLocalSeconds(const DateTime& time);
// The date and time of a count.
DateTime FromLocalSeconds(std::int64_t seconds);
