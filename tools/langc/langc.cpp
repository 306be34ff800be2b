// langc: compiles a language source into a compiled language file ("bcol").
//
// The source is UTF-8 text, one text per line:
//
//   # a comment; empty lines are skipped too
//   KEY<tab>text with escapes \n (newline), \t (tab) and \\ (backslash)
//
// Keys and texts must stay below 4096 UTF-16 units, texts must not be empty, and no two keys
// may differ only in letter case (the game looks keys up without regard to case). With a
// reference source, every key of the reference must be in the source too.
//
// usage: langc <source.txt> <out.bin> [reference.txt]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/string_utils.h"

namespace {

// Checks a whole source of keys and texts and, only if nothing is wrong, writes it as one binary
// file. ReadSource splits, unescapes and converts each line into a Record, and also files its
// upper-cased key for the repeat and reference checks. Problems go through Fail, which prints and
// returns false, so reading carries on and one run can report many. main collects these results in
// ok and reaches PutUnits, which lays out the bytes, only when ok is still true.
constexpr size_t kMaxUnits = 4096;

struct Record {
    std::u16string key;
    std::u16string text;
};

// records keeps the order of the source, which is also the order of the output, and the original
// case of the keys.
struct Source {
    std::vector<Record> records;
    std::map<std::string, int> lineOfKey; // upper-cased key -> line
};

bool Fail(const std::string& file, int line, const std::string& message)
{
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, message.c_str());
    return false;
}

// Valid means that converting to UTF-16 and back gives the same bytes, and that there is no NUL.
bool IsValidUtf8(const std::string& text)
{
    return num::ToString(num::ToWString(text)) == text && text.find('\0') == std::string::npos;
}

bool Unescape(const std::string& raw, std::string& out, std::string& error)
{
    out.clear();
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out.push_back(raw[i]);
            continue;
        }
        if (i + 1 >= raw.size()) {
            error = "a lone backslash ends the text";
            return false;
        }
        // Both characters of an escape are consumed together, so two backslashes followed by n
        // give a backslash and the letter n, not a newline.
        const char next = raw[++i];
        if (next == 'n') out.push_back('\n');
        else if (next == 't') out.push_back('\t');
        else if (next == '\\') out.push_back('\\');
        else {
            error = std::string("unknown escape \\") + next;
            return false;
        }
    }
    return true;
}

bool ReadSource(const std::string& path, Source& source)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, 0, "cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string all = buffer.str();
    // A byte order mark left in place would become part of the first key, or hide the '#' of a
    // first comment.
    if (all.rfind("\xEF\xBB\xBF", 0) == 0) all.erase(0, 3);

    bool ok = true;
    int lineNumber = 0;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        // The last line may lack its newline; start then passes the end and the loop stops.
        if (end == std::string::npos) end = all.size();
        std::string line = all.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;

        // Only the first tab separates; later ones belong to the text. Keys are taken literally,
        // without escapes.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || tab == 0) {
            ok = Fail(path, lineNumber, "expected KEY<tab>text");
            continue;
        }
        const std::string key = line.substr(0, tab);
        std::string text;
        std::string error;
        if (!Unescape(line.substr(tab + 1), text, error)) {
            ok = Fail(path, lineNumber, error);
            continue;
        }
        if (!IsValidUtf8(key) || !IsValidUtf8(text)) {
            ok = Fail(path, lineNumber, "not valid UTF-8");
            continue;
        }
        Record record{num::ToWString(key), num::ToWString(text)};
        // These checks do not skip the line: it can report several errors, and its key is still
        // filed, so the reference check does not also call it missing.
        if (record.text.empty()) ok = Fail(path, lineNumber, "empty text for " + key);
        if (record.key.size() >= kMaxUnits) ok = Fail(path, lineNumber, "key of 4096 UTF-16 units or more");
        if (record.text.size() >= kMaxUnits) ok = Fail(path, lineNumber, "text of 4096 UTF-16 units or more: " + key);
        const std::string folded = num::ToUpperCopy(key);
        // emplace leaves an existing entry alone, so every repeat is reported against the line
        // that first had the key.
        const auto [it, inserted] = source.lineOfKey.emplace(folded, lineNumber);
        if (!inserted) ok = Fail(path, lineNumber, key + " repeats the key of line " + std::to_string(it->second));
        source.records.push_back(std::move(record));
    }
    return ok;
}

// Writes the number of units in four bytes, then each unit in two, low byte first and with no
// terminator: "Hi" becomes 02 00 00 00 48 00 69 00.
void PutUnits(std::string& out, const std::u16string& units)
{
    const auto n = static_cast<uint32_t>(units.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    for (char16_t u : units) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: langc <source.txt> <out.bin> [reference.txt]\n");
        return 2;
    }
    const std::string sourcePath = argv[1];
    const std::string outPath = argv[2];
    // Removed up front so that a failed run leaves no earlier output to be taken for a new one.
    std::remove(outPath.c_str());

    Source source;
    bool ok = ReadSource(sourcePath, source);
    if (argc == 4) {
        Source reference;
        if (!ReadSource(argv[3], reference)) ok = false;
        // Both sides are upper-cased, so a difference in case does not count as missing. Extra
        // keys in the source are accepted.
        for (const auto& [key, line] : reference.lineOfKey) {
            if (source.lineOfKey.count(key) == 0) ok = Fail(sourcePath, 0, "lacks the key " + key + " of " + argv[3]);
        }
    }
    if (!ok) return 1;

    std::string bytes = "bcol";
    for (const Record& record : source.records) {
        PutUnits(bytes, record.key);
        PutUnits(bytes, record.text);
    }
    std::ofstream out(outPath, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the test below also catches a write that fails only
    // then.
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", outPath.c_str());
        std::remove(outPath.c_str());
        return 1;
    }
    return 0;
}
