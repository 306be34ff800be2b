/*
 * Checks one-shot and piecewise SHA-256 against known digests, then the parser that reads a digest
 * back from hex. Each hash is compared as lower-case hex text, so both hashing routes must end in
 * the same string.
 */
#include "core/sha256.h"

#include <gtest/gtest.h>

#include <string>

TEST(Sha256Test, StandardVectors)
{
    struct Case {
        std::string input;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the padding needs a block of its own.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        // Cuts the million-byte input down to 20 characters in failure messages.
        SCOPED_TRACE(c.input.substr(0, 20));
        EXPECT_EQ(num::Sha256Hex(num::Sha256Of(c.input.data(), c.input.size())), c.digest);
        // Fed in uneven pieces, across block borders.
        num::Sha256 pieces;
        // 1000000 bytes become 15873 pieces of 63 and a last one of 1; the min keeps that last
        // piece inside the string. Empty input skips the loop, so Final runs without an Update.
        for (size_t at = 0; at < c.input.size(); at += 63) pieces.Update(c.input.data() + at, std::min<size_t>(63, c.input.size() - at));
        EXPECT_EQ(num::Sha256Hex(pieces.Final()), c.digest);
    }
}

TEST(Sha256Test, HexDigestsParseOnlyWhole)
{
    num::Sha256Digest digest{};
    const std::string good = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    ASSERT_TRUE(num::ParseSha256Hex(good, digest));
    EXPECT_EQ(num::Sha256Hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 63 digits, 65 digits, a non-hex letter at full length, and no text.
    for (const std::string& bad : {good.substr(0, 63), good + "0", good.substr(0, 63) + "g", std::string()}) {
        EXPECT_FALSE(num::ParseSha256Hex(bad, digest)) << bad;
    }
}
