/*
 * Writes and verifies BagIt bags: a folder holding a data/ payload, a SHA-256 manifest of it,
 * bag-info.txt and a tag manifest. WriteTagFiles builds the manifest and Payload-Oxum from digests
 * and sizes the caller has already computed, then writes the tag files. VerifyBag reads manifests
 * through ReadManifest, which decodes paths with DecodeManifestPath, and checks each entry with
 * CheckEntries. It collects every problem as text instead of stopping at the first, except for a
 * missing folder or manifest.
 */
#include "core/evidence/bagit.h"

#include "core/evidence/sha256.h"
#include "core/platform/newfilewriter.h"

#include <sys/stat.h>

#include <fstream>
#include <map>

namespace bagit {

namespace {

constexpr const char* kDeclaration = "bagit.txt";
constexpr const char* kManifest = "manifest-sha256.txt";
constexpr const char* kInfo = "bag-info.txt";
constexpr const char* kTagManifest = "tagmanifest-sha256.txt";

// Two spaces separate digest and path; the path is percent-encoded so a newline in a name cannot
// split the line.
std::string ManifestLine(const std::string& sha256, const std::string& path) {
    return sha256 + "  " + EncodeManifestPath(path) + "\n";
}

// The lines of a manifest as path -> digest; problems for lines that are not "DIGEST  PATH".
std::map<std::string, std::string> ReadManifest(const std::filesystem::path& bag,
                                                const std::string& name,
                                                std::vector<std::string>& problems) {
    std::map<std::string, std::string> entries;
    std::ifstream in(bag / name, std::ios::binary);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A valid line has its first blank at 64, right after the 64 hex characters of a SHA-256.
        // "<64 chars>  data/a.txt" gives space 64, pathStart 66 and the path "data/a.txt".
        const std::size_t space = line.find_first_of(" \t");
        const std::size_t pathStart = line.find_first_not_of(" \t", space);
        const auto path = space == std::string::npos || pathStart == std::string::npos
                              ? std::nullopt
                              : DecodeManifestPath(line.substr(pathStart));
        // Only the blank's position is checked here; the 64 characters before it are compared as
        // text against the file's digest in CheckEntries.
        if (space != 64 || !path) {
            problems.push_back(name + ": line " + std::to_string(number) +
                               " is not \"SHA-256  PATH\"");
            continue;
        }
        // A path listed twice keeps the digest of its last line.
        entries[*path] = line.substr(0, space);
    }
    return entries;
}

// Whether `path` names something inside the bag: relative, no "..", no empty part.
bool StaysInside(const std::string& path) {
    const std::filesystem::path relative(path);
    if (path.empty() || relative.is_absolute()) {
        return false;
    }
    for (const auto& part : relative) {
        // A trailing "/" yields an empty last part, so "data/" is refused like "data/../x" or
        // "/etc".
        if (part == ".." || part == "." || part.empty()) {
            return false;
        }
    }
    return true;
}

// Checks each entry's file against its digest.
void CheckEntries(const std::filesystem::path& bag,
                  const std::map<std::string, std::string>& entries,
                  std::vector<std::string>& problems) {
    for (const auto& [path, digest] : entries) {
        if (!StaysInside(path)) {
            problems.push_back(path + ": a manifest names a file outside the bag");
            continue;
        }
        struct stat status {};
        // lstat, which does not follow a symbolic link, decides "missing"; whatever it finds goes
        // on to HashFile, whose error detail becomes the problem.
        if (::lstat((bag / path).c_str(), &status) != 0) {
            problems.push_back(path + ": missing");
            continue;
        }
        const Expected<std::string> actual = HashFile(bag / path);
        if (!actual) {
            problems.push_back(path + ": " + actual.error().detail);
            continue;
        }
        if (*actual != digest) {
            problems.push_back(path + ": its SHA-256 differs from the manifest's");
        }
    }
}

}  // namespace

// Only '%', CR and LF are encoded, '%' first among them, so "50%\n" becomes "50%25%0A" and decodes
// back unchanged.
std::string EncodeManifestPath(const std::string& path) {
    std::string text;
    for (const char c : path) {
        if (c == '%') {
            text += "%25";
        } else if (c == '\r') {
            text += "%0D";
        } else if (c == '\n') {
            text += "%0A";
        } else {
            text += c;
        }
    }
    return text;
}

std::optional<std::string> DecodeManifestPath(const std::string& text) {
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        // substr stops at the end of the text, so a truncated code such as a final "%2" is neither
        // "25" nor a newline code and the whole path is refused.
        const std::string code = text.substr(i + 1, 2);
        if (code == "25") {
            path += '%';
        } else if (code == "0D" || code == "0d") {
            path += '\r';
        } else if (code == "0A" || code == "0a") {
            path += '\n';
        } else {
            return std::nullopt;
        }
        // Skips the two code characters; the loop's own increment steps past the '%'.
        i += 2;
    }
    return path;
}

Expected<void> WriteTagFiles(const std::filesystem::path& bag,
                             const std::vector<PayloadFile>& payload, const BagInfo& info) {
    std::string manifest;
    std::uint64_t octets = 0;
    for (const PayloadFile& file : payload) {
        manifest += ManifestLine(file.sha256, file.path);
        // Payload-Oxum is total bytes, then file count: files of 10 and 5 bytes give "15.2".
        octets += file.size;
    }
    std::string infoText;
    for (const auto& [label, value] : info) {
        infoText += label + ": " + value + "\n";
    }
    infoText +=
        "Payload-Oxum: " + std::to_string(octets) + "." + std::to_string(payload.size()) + "\n";
    const std::pair<const char*, std::string> tagFiles[] = {
        {kDeclaration, "BagIt-Version: 1.0\nTag-File-Character-Encoding: UTF-8\n"},
        {kManifest, manifest},
        {kInfo, infoText},
    };
    std::string tagManifest;
    Sha256 hash;
    for (const auto& [name, text] : tagFiles) {
        // Stops at the first failed write, leaving any tag files written before it in place.
        if (auto written = WriteNewFile(bag / name, text); !written) {
            return written;
        }
        hash.Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        // One line per tag file, in the order bagit.txt, the payload manifest, bag-info.txt; the
        // tag manifest does not list itself.
        tagManifest += ManifestLine(hash.HexDigest(), name);
    }
    return WriteNewFile(bag / kTagManifest, tagManifest);
}

std::vector<std::string> VerifyBag(const std::filesystem::path& bag) {
    std::vector<std::string> problems;
    std::error_code error;
    // A path that is not a folder yields this single problem and nothing else is checked.
    if (!std::filesystem::is_directory(bag, error)) {
        return {bag.string() + ": not a folder"};
    }
    {
        std::ifstream declaration(bag / kDeclaration);
        std::string version;
        // Only the first line is checked, and only for its label.
        if (!std::getline(declaration, version) || !version.starts_with("BagIt-Version: ")) {
            problems.push_back(std::string(kDeclaration) + ": missing or not a BagIt declaration");
        }
    }
    if (!std::filesystem::is_regular_file(bag / kManifest, error)) {
        problems.push_back(std::string(kManifest) + ": missing");
        // Without a payload manifest no file can be checked, so the remaining checks are skipped.
        return problems;
    }
    const auto payload = ReadManifest(bag, kManifest, problems);
    CheckEntries(bag, payload, problems);
    // Every file under data/ must be in the manifest.
    std::size_t files = 0;
    // A missing data/ folder sets `error` and the loop does not run, leaving `files` at 0.
    for (auto it = std::filesystem::recursive_directory_iterator(bag / "data", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // Every entry that is not a folder counts towards `files`, which is later compared with
        // the count in Payload-Oxum.
        if (it->is_directory(error)) {
            continue;
        }
        ++files;
        // Manifest keys use '/' separators relative to the bag, such as "data/a.txt", so the
        // generic form is compared.
        const std::string path = std::filesystem::relative(it->path(), bag).generic_string();
        if (!payload.contains(path)) {
            problems.push_back(path + ": not in the manifest");
        }
    }
    // Payload-Oxum, where bag-info.txt gives it.
    std::ifstream info(bag / kInfo);
    std::string line;
    while (std::getline(info, line)) {
        if (line.starts_with("Payload-Oxum: ")) {
            std::uint64_t total = 0;
            for (auto it = std::filesystem::recursive_directory_iterator(bag / "data", error);
                 !error && it != std::filesystem::recursive_directory_iterator();
                 it.increment(error)) {
                if (it->is_regular_file(error)) {
                    total += it->file_size(error);
                }
            }
            const std::string expected = std::to_string(total) + "." + std::to_string(files);
            // 14 is the length of "Payload-Oxum: "; each such line sets off its own walk of data/.
            if (line.substr(14) != expected) {
                problems.push_back(std::string(kInfo) + ": Payload-Oxum " + line.substr(14) +
                                   " but the payload is " + expected);
            }
        }
    }
    // The tag manifest is optional; when present its entries are checked like the payload's.
    if (std::filesystem::is_regular_file(bag / kTagManifest, error)) {
        const auto tags = ReadManifest(bag, kTagManifest, problems);
        CheckEntries(bag, tags, problems);
    }
    return problems;
}

}  // namespace bagit
