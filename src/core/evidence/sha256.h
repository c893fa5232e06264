#pragma once

#include "core/base/expected.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

struct evp_md_ctx_st;

// SHA-256 over bytes given in pieces (OpenSSL's implementation). One user at a time.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(std::span<const std::uint8_t> bytes);
    // The digest of everything added, as 64 lowercase hexadecimal digits; starts afresh after.
    std::string HexDigest();

private:
    struct Free {
        void operator()(evp_md_ctx_st* context) const;
    };
    std::unique_ptr<evp_md_ctx_st, Free> context_;
};

// Called with the bytes of a file as they are read, in order; false stops the read.
using BlockSink = std::function<bool(std::span<const std::uint8_t> block)>;

// The SHA-256 of the regular file at `path`, read in blocks (each also handed to `sink` when
// given). NotFound, NotReadable or NotRegularFile with the path in the detail; Cancelled when
// the sink stopped the read.
Expected<std::string> HashFile(const std::filesystem::path& path, const BlockSink& sink = {});
