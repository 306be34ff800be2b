/*
 * Turns names into case-insensitive hashes and reads the bracket records of data tables into lists
 * that are searched by those hashes. A text is first cut into pieces, then each piece into a name
 * and its bracket part, and the name gets its hash as it is stored. Searches hash the wanted text
 * through the same helper, so stored and wanted names agree. Parsers that fill a caller's list
 * replace its old contents, so a list can be reused.
 */
#include "core/hashed_name.h"

#include "core/named_set.h"
#include "core/random.h"
#include "core/string_utils.h"

#include <charconv>

namespace num {

namespace {

const char kListSeparators[] = ",|";

// The one place where a text becomes a search key. Stored names and looked-up texts must both pass
// through it, or the special key -1 for an empty text would not match. The cast keeps the hash's
// 32 bits, so a key may be negative.
int32_t KeyOf(const std::string& text)
{
    return text.empty() ? -1 : static_cast<int32_t>(HashName(text, true));
}

std::vector<std::string> SplitList(const std::string& text)
{
    return Split(text, kListSeparators, true);
}

// Serves const and non-const lists alike, since the return type follows from the list. With
// duplicate names the last one added wins. The result points into the vector, so it is void once
// the list grows or is cleared.
template <class List>
auto FindFromBack(List& list, int32_t hash) -> decltype(&list[0])
{
    // The test reads i before lowering it, so the unsigned counter stops after element 0 and an
    // empty list skips the loop.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].name.GetHash() == hash) return &list[i];
    }
    return nullptr;
}

} // namespace

// ---- HashedName --------------------------------------------------------------------------

void HashedName::Assign(const std::string& name)
{
    name_ = name;
    hash_ = KeyOf(name);
}

// ---- HashedNameList ----------------------------------------------------------------------

bool HashedNameList::ContainsHash(int32_t hash) const
{
    for (size_t i = size(); i-- > 0;) {
        if ((*this)[i].GetHash() == hash) return true;
    }
    return false;
}

bool HashedNameList::Contains(const std::string& text) const
{
    return ContainsHash(KeyOf(text));
}

bool HashedNameList::ContainsAll(const HashedNameList& other, bool all) const
{
    if (empty() || other.empty()) return false;
    // The size test counts duplicates: {a, a} is not contained in {a} when all is set.
    if (all && other.size() > size()) return false;
    for (size_t i = size(); i-- > 0;) {
        const bool found = other.ContainsHash((*this)[i].GetHash());
        if (!all && found) return true;
        if (all && !found) return false;
    }
    // Reaching this point means that no element decided the result: with all set every name was
    // found, otherwise none was. For {a, b} against {b, c}, b ends the search with true without
    // all; with all, b passes and a gives false.
    return all;
}

std::string HashedNameList::Join() const
{
    std::string out;
    for (size_t i = 0; i < size(); ++i) {
        if (i > 0) out += ", ";
        out += (*this)[i].GetName();
    }
    return out;
}

void SplitNames(const std::string& text, HashedNameList& out)
{
    out.clear();
    for (const std::string& piece : SplitList(text)) out.emplace_back(piece);
    // Hashes the whole text as written, separators and blanks included, so "a,b" and "a, b" are
    // different sources although they give the same names. KeyOf is not used, so an empty text
    // gets no special -1 here.
    out.sourceHash = static_cast<int32_t>(HashName(text, true));
}

// ---- Indexed names -----------------------------------------------------------------------

const IndexedName* IndexedNameList::Find(const HashedName& name) const
{
    return FindFromBack(*this, name.GetHash());
}

const IndexedName* IndexedNameList::FindByString(const std::string& text) const
{
    return FindFromBack(*this, KeyOf(text));
}

IndexedName* IndexedNameList::Find(const HashedName& name)
{
    return FindFromBack(*this, name.GetHash());
}

IndexedName* IndexedNameList::FindByString(const std::string& text)
{
    return FindFromBack(*this, KeyOf(text));
}

// Walks the list and takes each weight off a random number below the total. With weights 1 and 3
// the total is 4: 0 picks the first element, and 1 to 3 pick the second. An element of weight 0 is
// never picked while the total is positive.
const IndexedName* IndexedNameList::PickWeightedRandom() const
{
    if (empty()) return nullptr;
    const size_t r1 = static_cast<size_t>(Rand15()) % size();
    // 64 bits: a long list of large weights must not overflow the total.
    int64_t sum = 0;
    for (const IndexedName& e : *this) sum += e.index;
    if (sum <= 0) return &(*this)[r1];
    int64_t r2 = Rand15() % sum;
    for (const IndexedName& e : *this) {
        if (r2 < e.index) return &e;
        r2 -= e.index;
    }
    // The loop returns before this: r2 starts below the sum, so taking off every weight would
    // leave it negative, and the entry that takes it below 0 is returned. This holds with negative
    // weights in the list too.
    return &(*this)[r1];
}

void ParseIndexedName(const std::string& text, IndexedName& out)
{
    std::string name, args;
    SplitNameAndArgs(text, name, args, '[', ']');
    out.name.Assign(name);
    out.index = ParseIntC(args);
}

std::string FormatIndexedName(const IndexedName& item)
{
    // The longest value, -2147483648, takes 11 characters. std::to_chars writes no closing NUL, so
    // the text is taken up to r.ptr.
    char digits[16];
    auto r = std::to_chars(digits, digits + sizeof(digits), item.index);
    std::string out = item.name.GetName();
    out += '[';
    out.append(digits, r.ptr);
    out += ']';
    return out;
}

void SplitIndexedNames(const std::string& text, IndexedNameList& out)
{
    out.clear();
    for (const std::string& piece : SplitList(text)) {
        IndexedName item;
        ParseIndexedName(piece, item);
        out.push_back(std::move(item));
    }
}

// ---- Named values ------------------------------------------------------------------------

const NamedValue* NamedValueList::Find(const HashedName& name) const
{
    return FindFromBack(*this, name.GetHash());
}

const NamedValue* NamedValueList::FindByString(const std::string& text) const
{
    return FindFromBack(*this, KeyOf(text));
}

NamedValue* NamedValueList::Find(const HashedName& name)
{
    return FindFromBack(*this, name.GetHash());
}

NamedValue* NamedValueList::FindByString(const std::string& text)
{
    return FindFromBack(*this, KeyOf(text));
}

std::string NamedValueList::ToString() const
{
    std::string out;
    for (size_t i = 0; i < size(); ++i) {
        if (i > 0) out += ", ";
        out += FormatNamedValue((*this)[i]);
    }
    return out;
}

void ParseNamedValue(const std::string& text, NamedValue& out)
{
    std::string name, args;
    SplitNameAndArgs(text, name, args, '[', ']');
    out.name.Assign(name);
    out.value = args;
}

std::string FormatNamedValue(const NamedValue& item)
{
    return item.name.GetName() + "[" + item.value + "]";
}

// Does its own scan because "|" has two meanings here. The flag is no depth count: the first "]"
// ends the bracket state. A comma cuts even inside brackets, so a value that holds one is split.
void SplitNamedValues(const std::string& text, NamedValueList& out)
{
    out.clear();
    std::string piece;
    bool inBrackets = false;
    auto flush = [&] {
        NamedValue item;
        ParseNamedValue(Trim(piece), item);
        out.push_back(std::move(item));
        piece.clear();
    };
    for (char c : text) {
        if (c == '[') {
            piece += c;
            inBrackets = true;
        } else if (c == ']') {
            piece += c;
            inBrackets = false;
        } else if (c == ',' || (c == '|' && !inBrackets)) {
            flush();
        } else {
            piece += c;
        }
    }
    // Only a remainder with text counts as a last piece, so "a,,b," gives a, an empty name and b,
    // but no fourth element.
    if (!Trim(piece).empty()) flush();
}

// ---- Number and string lists -------------------------------------------------------------

std::vector<int32_t> SplitInts(const std::string& text)
{
    std::vector<int32_t> out;
    for (const std::string& piece : SplitList(text)) out.push_back(ParseIntC(piece));
    return out;
}

std::vector<std::string> SplitNamesToVector(const std::string& text)
{
    return SplitList(text);
}

void ParseNameWithFloats(const std::string& text, NamedFloatList& out)
{
    std::string name, args;
    SplitNameAndArgs(text, name, args, '[', ']');
    out.name.Assign(name);
    // Assign replaces the name, but the numbers are appended one by one, so those of an earlier
    // use must go first.
    out.values.clear();
    for (const std::string& piece : SplitList(args)) out.values.push_back(ParseFloatC(piece));
}

void ParseNameWithList(const std::string& text, NamedStringList& out)
{
    std::string name, args;
    SplitNameAndArgs(text, name, args, '[', ']');
    out.name.Assign(name);
    out.values = SplitList(args);
}

namespace {

// The items of a name[list] text: each ends at its "]"; blanks, commas and semicolons before
// an item are skipped.
template <class Item, class Parse>
std::vector<Item> SplitBracketItems(const std::string& text, Parse parse)
{
    std::vector<Item> out;
    // The split removes the "]", so it is put back below for pieces that hold a "[". "a[1,2] b[3];
    // c" becomes "a[1,2", "b[3" and "; c"; the last loses its leading "; " and stays without
    // brackets.
    for (std::string piece : Split(text, "]", true)) {
        size_t skip = 0;
        while (skip < piece.size() && (piece[skip] == ' ' || piece[skip] == ',' || piece[skip] == ';')) ++skip;
        piece.erase(0, skip);
        if (piece.empty()) continue;
        if (piece.find('[') != std::string::npos) piece += ']';
        Item item;
        parse(piece, item);
        out.push_back(std::move(item));
    }
    return out;
}

} // namespace

std::vector<NamedFloatList> SplitNamedLists(const std::string& text)
{
    return SplitBracketItems<NamedFloatList>(text, ParseNameWithFloats);
}

std::vector<NamedStringList> SplitNamedStringLists(const std::string& text)
{
    return SplitBracketItems<NamedStringList>(text, ParseNameWithList);
}

void ParseVersionString(const std::string& text, int32_t& major, int32_t& minor)
{
    major = 1;
    minor = 0;
    std::vector<std::string> pieces = Split(text, ".", true);
    if (pieces.size() > 0) major = ParseIntC(pieces[0]);
    if (pieces.size() > 1) minor = ParseIntC(pieces[1]);
}

} // namespace num
