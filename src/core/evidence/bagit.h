#pragma once

#include "core/base/expected.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// BagIt 1.0 bags (RFC 8493) with SHA-256 manifests: the tag files of a bag whose payload is in
// place, and the check of a bag as its receiver makes it. Paths in manifests are relative to the
// bag, use "/", and have CR, LF and "%" percent-encoded as the RFC asks.
namespace bagit {

// A payload file: its path in the bag ("data/..."), its digest and size.
struct PayloadFile {
    std::string path;
    std::string sha256;
    std::uint64_t size = 0;
};

// Metadata lines of bag-info.txt, in order ("Bagging-Date", "2026-12-13").
using BagInfo = std::vector<std::pair<std::string, std::string>>;

// Writes bagit.txt, manifest-sha256.txt (one line per payload file, in the order given),
// bag-info.txt (`info`, then Payload-Oxum from the payload's sizes) and tagmanifest-sha256.txt
// (the digests of those three) into the folder `bag`, each file complete and flushed before it
// gets its name. WriteFailed or NoSpace naming the file; Exists where a tag file is there.
Expected<void> WriteTagFiles(const std::filesystem::path& bag,
                             const std::vector<PayloadFile>& payload, const BagInfo& info);

// The problems of the bag in the folder `bag`, one line each naming the file it concerns
// ("data/clip.mp4: its SHA-256 differs from the manifest's"); none when the bag is valid: the
// declaration is there, every manifest line's file exists and has that digest, no payload file
// is missing from the manifest, Payload-Oxum matches, and every tag manifest line holds.
std::vector<std::string> VerifyBag(const std::filesystem::path& bag);

// `path` as a manifest line writes it, and back. Decoding fails (nothing) on a bad escape.
std::string EncodeManifestPath(const std::string& path);
std::optional<std::string> DecodeManifestPath(const std::string& text);

}  // namespace bagit
