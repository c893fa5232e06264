/*
 * Computes SHA-256 digests through OpenSSL's EVP interface. Sha256 owns one digest context that is
 * set up in the constructor, fed by Add and finished by HexDigest. HashFile reads a regular file
 * in 1 MiB blocks and hands each block first to the hash and then to the optional sink, so a
 * caller can copy a file and get its digest in one read.
 */
#include "core/evidence/sha256.h"

#include "core/platform/filedescriptor.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

void Sha256::Free::operator()(evp_md_ctx_st* context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256() : context_(EVP_MD_CTX_new()) {
    EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
}

Sha256::~Sha256() = default;

void Sha256::Add(std::span<const std::uint8_t> bytes) {
    EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // SHA-256 yields 32 bytes, so the text is 64 digits; setting the context up again straight
    // after lets the next Add start a new digest.
    EVP_DigestFinal_ex(context_.get(), digest.data(), &length);
    EVP_DigestInit_ex(context_.get(), EVP_sha256(), nullptr);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first: the byte 0xA7 becomes "a7".
        text += kDigits[digest[i] >> 4];
        text += kDigits[digest[i] & 0xf];
    }
    return text;
}

Expected<std::string> HashFile(const std::filesystem::path& path, const BlockSink& sink) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.valid()) {
        return Error{errno == ENOENT ? ErrorCode::NotFound : ErrorCode::NotReadable,
                     path.string() + ": " + std::strerror(errno)};
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Error{ErrorCode::NotRegularFile, path.string() + " is not a regular file"};
    }
    Sha256 hash;
    std::vector<std::uint8_t> block(1 << 20);
    for (;;) {
        const ssize_t got = ::read(file.get(), block.data(), block.size());
        // A read interrupted by a signal is retried; zero bytes read means the end of the file.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Error{ErrorCode::NotReadable, path.string() + ": " + std::strerror(errno)};
        }
        if (got == 0) {
            break;
        }
        const std::span<const std::uint8_t> read(block.data(), static_cast<std::size_t>(got));
        hash.Add(read);
        if (sink && !sink(read)) {
            return Error{ErrorCode::Cancelled, path.string()};
        }
    }
    return hash.HexDigest();
}
