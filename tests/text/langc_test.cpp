// The language compiler: the bytes it writes and the sources it refuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/str_man.h"
#include "support/test_support.h"

namespace {

// Runs the compiler as a separate process through the shell, with its input, output and error text
// in the fixture's folder.
class LangcTest : public ::testing::Test {
protected:
    // The exit status of langc on source (and reference); the output's bytes in written.
    int Compile(const std::string& source, const std::string& reference, std::string& written)
    {
        testsupport::WriteText(dir.File("source.txt"), source);
        // The variable set in front applies to this one command and keeps a leak report from
        // turning a good run into a failed one. The quotes keep paths with blanks in one piece.
        std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 '") + ZEL_LANGC + "' '" + dir.File("source.txt") +
                              "' '" + dir.File("out.bin") + "'";
        // An empty reference means that the third argument is left out.
        if (!reference.empty()) {
            testsupport::WriteText(dir.File("reference.txt"), reference);
            command += " '" + dir.File("reference.txt") + "'";
        }
        command += " 2>" + dir.File("errors.txt");
        const int status = std::system(command.c_str());
        // The output is not deleted between calls, so a refused source that follows an accepted
        // one reads as empty only if the compiler also clears away the earlier result.
        written = std::filesystem::exists(dir.File("out.bin")) ? testsupport::ReadText(dir.File("out.bin")) : "";
        return status;
    }
    testsupport::TempDir dir;
};

TEST_F(LangcTest, WritesRecordsInSourceOrder)
{
    std::string written;
    // Covers a byte order mark, a comment, an empty line, mixed line ends and a last line without
    // one. The literal is split before "days" because the hex escape would otherwise swallow the
    // "da" as further digits.
    ASSERT_EQ(Compile("\xEF\xBB\xBF# comment\r\n\nTITLE\tSalon \xC2\xA3" "days\xC2\xA3\r\nLINES\ta\\nb\\tc\\\\d\n"
                      "EMOJI\t\xF0\x9F\x92\x87",
                      "", written),
              0)
        << testsupport::ReadText(dir.File("errors.txt"));
    EXPECT_EQ(written, testsupport::LangFile({{u"TITLE", u"Salon \u00A3days\u00A3"},
                                              {u"LINES", u"a\nb\tc\\d"},
                                              {u"EMOJI", std::u16string{0xD83D, 0xDC87}}}));
}

TEST_F(LangcTest, RefusesWhatTheGameCouldNotReadBack)
{
    const std::string k4095(4095, 'K');
    const std::string t4095(4095, 't');
    struct Case {
        const char* name;
        std::string source;
        std::string reference;
        bool ok;
    };
    // Lengths count UTF-16 units after escapes are resolved: 4094 letters plus "\n" make 4095 and
    // pass, while 4094 plus an emoji, which takes two units, make 4096 and fail. The reference
    // check runs one way: extra keys such as C are accepted, missing ones are not.
    const Case cases[] = {
        {"key of 4095 units", k4095 + "\tx", "", true},
        {"key of 4096 units", k4095 + "K\tx", "", false},
        {"text of 4095 units", "K\t" + t4095, "", true},
        {"text of 4096 units", "K\t" + t4095 + "t", "", false},
        {"text of 4095 units after escapes", "K\t" + std::string(4094, 't') + "\\n", "", true},
        {"pair counts two units", "K\t" + std::string(4094, 't') + "\xF0\x9F\x92\x87", "", false},
        {"keys differing in case", "Title\ta\nTITLE\tb", "", false},
        {"missing key of the reference", "A\ta", "A\tx\nB\ty", false},
        {"all keys of the reference, any case", "b\ty\nA\ta\nC\tc", "A\tx\nB\ty", true},
        {"unknown escape", "K\ta\\q", "", false},
        {"lone backslash", "K\ta\\", "", false},
        {"empty text", "K\t", "", false},
        {"no tab", "K text", "", false},
        {"no key", "\ttext", "", false},
        {"broken UTF-8", "K\t\xC3(", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string written;
        const int status = Compile(c.source, c.reference, written);
        EXPECT_EQ(status == 0, c.ok) << testsupport::ReadText(dir.File("errors.txt"));
        // A refused source leaves no file behind.
        EXPECT_EQ(!written.empty(), c.ok);
        if (c.ok) {
            // Reading the output back with the game's own table ties the compiler's limits to what
            // the reader accepts.
            lang::StrMan table;
            EXPECT_TRUE(table.AddLangData("out", reinterpret_cast<const uint8_t*>(written.data()), written.size()));
            EXPECT_GT(table.GetCount(), 0u);
        }
    }
}

} // namespace
