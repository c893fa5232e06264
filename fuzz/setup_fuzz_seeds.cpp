// Writes seeds for the settings file fuzzer: the file the record writes at a fixed clock, with
// its defaults and with other values, the same lines split at "^" instead, and files with values
// out of range, malformed or cut short. Usage: setup_fuzz_seeds FOLDER

#include "core/settings/tarsensetupdata.h"
#include "fixedclock.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// `text` with every CR LF from the `every`-th on (counting from 1) replaced by "^".
std::string SplitAtCaret(std::string text, int every) {
    int count = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 1)) {
        if (++count % every == 0) {
            text.replace(at, 2, "^");
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: setup_fuzz_seeds FOLDER\n", stderr);
        return 2;
    }
    const std::string defaults = CTarsenSetupData(FixedLocalTime).MakeFileText();
    CTarsenSetupData changed(FixedLocalTime);
    changed.SetVideoQuality(1);
    changed.SetFrameRate(2);
    changed.SetSoundVolume(10);
    changed.SetShockSensitivity(0);
    changed.SetParkingWatch(5);
    changed.SetVoiceRecord(false);
    changed.SetGmtOffset("-,05,30");
    changed.SetYear("2031");
    changed.SetMonth("11");
    changed.SetDay("28");
    changed.SetHour("23");
    changed.SetMinute("00");
    changed.SetSecond("59");
    const std::string other = changed.MakeFileText();

    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"written-defaults", defaults},
        {"written-values", other},
        {"caret-lines", SplitAtCaret(other, 1)},
        {"caret-and-crlf-lines", SplitAtCaret(defaults, 2)},
        {"out-of-range",
         "[Setting]\r\nVideo Quality = 4;\r\nFrame Rate = -7;\r\nSound Volume = 11;\r\n"
         "Shock Sensitivity = 4294967297;\r\nParking Watch = -1;\r\nVoice Record = 2;\r\n\r\n"
         "[GMT]\r\n+,13,60;\r\n\r\n[Time]\r\nYear = 999;\r\nMonth = 13;\r\nDay = 0;\r\n"
         "Hour = 24;\r\nMinute = 60;\r\nSec = x;\r\n"},
        {"malformed-lf",
         "[Setting]\nVideo Quality=1;\nSound Volume =  +7 ;\nParking Watch = 5\n[GMT] \n"
         "[GMT]\n-x03y30;\n[Time]\nMonth = 07;;\nDay = ;\nHour = 1x;\n"},
        {"cut-short", other.substr(0, other.find("Sound Volume = ") + 16)},
    };
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const auto& [name, text] : seeds) {
        std::ofstream(folder / (name + ".txt"), std::ios::binary) << text;
    }
    return 0;
}
