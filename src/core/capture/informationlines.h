#pragma once

#include "core/model/moment.h"
#include "core/model/recordinginfo.h"

#include <string>

// The lines that tell what the recorder measured at one playback moment, in the current
// language: "Impulse G-Sensor : X= 0.01000000, Y= ...", "Latitude : 37.56123456",
// "Longitude : 126.97812345", with "N/A" for a value the recording does not have there.
struct InformationLines {
    std::string gSensor;
    std::string latitude;
    std::string longitude;
};

// The lines of one playback moment.
InformationLines MakeInformationLines(const Moment& moment);

// The local date and time of that moment: the recording's start plus the whole seconds played,
// "2012-03-05 07:08:19".
std::string MomentText(const DateTime& start, double seconds);
