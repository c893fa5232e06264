/*
 * Turns G-sensor samples into magnitudes and finds the runs of them that rise above the
 * recording's median by a threshold. FindGSensorEvents takes the median once over the whole span.
 * It then walks the samples, opening one event per run and replacing it whenever a later sample in
 * the same run is strictly larger.
 */
#include "core/catalogue/gsensorevents.h"

#include <algorithm>
#include <cmath>

namespace catalogue {

double Magnitude(const GSensorSample& sample) {
    return std::sqrt(sample.x * sample.x + sample.y * sample.y + sample.z * sample.z);
}

double Median(std::vector<double> values) {
    std::erase_if(values, [](double value) { return std::isnan(value); });
    if (values.empty()) {
        return 0.0;
    }
    const std::size_t middle = values.size() / 2;
    // nth_element puts the upper middle value at `middle` and only values no larger before it, so
    // their maximum is the lower middle. For {1, 5, 3, 2}, middle is 2, upper 3 and lower 2,
    // giving 2.5.
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) {
        return upper;
    }
    const double lower = *std::max_element(values.begin(), values.begin() + middle);
    return lower + (upper - lower) / 2.0;
}

std::vector<GSensorEvent> FindGSensorEvents(std::span<const double> magnitudes, double thresholdG) {
    const double median = Median({magnitudes.begin(), magnitudes.end()});
    const double level = median + thresholdG;
    std::vector<GSensorEvent> events;
    bool inEvent = false;
    for (std::size_t i = 0; i < magnitudes.size(); ++i) {
        const double magnitude = magnitudes[i];
        if (!(magnitude > level)) {  // NaN included
            inEvent = false;
            continue;
        }
        if (!inEvent) {
            events.push_back({i, magnitude, magnitude - median});
            inEvent = true;
        } else if (magnitude > events.back().peakG) {
            events.back() = {i, magnitude, magnitude - median};
        }
    }
    return events;
}

}  // namespace catalogue
