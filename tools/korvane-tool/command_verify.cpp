/*
 * Implements "verify": the DIR operand is bound to a shared string that the runner reads after
 * parsing. bagit::VerifyBag returns the list of problems, and the runner prints "valid" or one
 * problem per line on standard output.
 */
#include "commands.h"
#include "core/evidence/bagit.h"

#include <cstdio>
#include <memory>

namespace {

constexpr const char* kUsage = R"(Usage: korvane-tool verify DIR

Checks the BagIt bag DIR (an incident package, or any bag with SHA-256 manifests) as its
receiver would: the declaration bagit.txt is there, every line of manifest-sha256.txt names a
file in the bag with that SHA-256, every file under data/ is in the manifest, the Payload-Oxum
of bag-info.txt matches the payload, and every line of tagmanifest-sha256.txt holds. Prints
"valid", or one line per problem naming its file.

Exit status: 0 valid, 1 not valid, 2 wrong use.
)";

constexpr const char* kCommand = "verify";

int RunVerifyCommand(const std::string& bag) {
    // An omitted DIR leaves the string empty, which is wrong use with status 2.
    if (bag.empty()) {
        return ReportFailure(kCommand, "give the bag's folder DIR", kUsage);
    }
    const std::vector<std::string> problems = bagit::VerifyBag(bag);
    if (problems.empty()) {
        std::puts("valid");
        return 0;
    }
    for (const std::string& problem : problems) {
        // Printed through "%s" so that a '%' in a file name is not read as a format directive.
        std::printf("%s\n", problem.c_str());
    }
    return 1;
}

}  // namespace

CommandDefinition DefineVerifyCommand(CLI::App& command) {
    auto bag = std::make_shared<std::string>();
    command.add_option("DIR", *bag);
    return {kUsage, [bag] { return RunVerifyCommand(*bag); }};
}
