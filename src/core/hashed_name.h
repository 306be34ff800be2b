// Names that carry their hash, the bracket records name[index] and name[value], and the
// list parsers that data tables read them with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace num {

// A name and its case-insensitive hash; -1 for an empty name. Equal when the hashes are.
class HashedName {
public:
    HashedName() = default;
    explicit HashedName(const std::string& name) { Assign(name); }
    explicit HashedName(const char* name) { Assign(name ? std::string(name) : std::string()); }

    void Assign(const std::string& name);

    int32_t GetHash() const { return hash_; }
    const std::string& GetName() const { return name_; }
    const char* c_str() const { return name_.c_str(); }
    bool IsEmpty() const { return hash_ == -1; }

    bool operator==(const HashedName& other) const { return hash_ == other.hash_; }
    bool operator!=(const HashedName& other) const { return hash_ != other.hash_; }

private:
    int32_t hash_ = -1;
    std::string name_;
};

// A list of names, and the hash of the text it was parsed from. Searches run from the back
// and compare hashes only.
class HashedNameList : public std::vector<HashedName> {
public:
    int32_t sourceHash = 17;

    bool ContainsHash(int32_t hash) const;
    bool Contains(const std::string& text) const;
    // Without all: true when any name of this list is in the other one. With all: true when
    // every name of this list is in the other one, which must not be longer. False when
    // either list is empty.
    bool ContainsAll(const HashedNameList& other, bool all) const;
    // The names joined with ", ".
    std::string Join() const;
    std::string ToString() const { return Join(); }
};

// name[index]: a count, a weight or a level, by use.
struct IndexedName {
    HashedName name;
    int32_t index = 0;
};

class IndexedNameList : public std::vector<IndexedName> {
public:
    const IndexedName* Find(const HashedName& name) const;
    const IndexedName* FindByString(const std::string& text) const;
    IndexedName* Find(const HashedName& name);
    IndexedName* FindByString(const std::string& text);
    // An element picked at random with its index as its weight; uniform when the weights
    // sum to 0 or less. Null for an empty list.
    const IndexedName* PickWeightedRandom() const;
};

// name[value]
struct NamedValue {
    HashedName name;
    std::string value;
};

class NamedValueList : public std::vector<NamedValue> {
public:
    const NamedValue* Find(const HashedName& name) const;
    const NamedValue* FindByString(const std::string& text) const;
    NamedValue* Find(const HashedName& name);
    NamedValue* FindByString(const std::string& text);
    // The elements as name[value], joined with ", ".
    std::string ToString() const;
};

// name[1,2.5|3]
struct NamedFloatList {
    HashedName name;
    std::vector<float> values;
};

// name[a,b|c]
struct NamedStringList {
    HashedName name;
    std::vector<std::string> values;
};

// The list parsers split at "," and "|", trim blanks and tabs and drop empty pieces.
void SplitNames(const std::string& text, HashedNameList& out);
void SplitIndexedNames(const std::string& text, IndexedNameList& out);
// Pieces end at ","; "|" ends one only outside brackets, so a|b[x|y] gives a and b[x|y].
// Empty pieces between separators are kept (with an empty name).
void SplitNamedValues(const std::string& text, NamedValueList& out);
std::vector<int32_t> SplitInts(const std::string& text);
std::vector<std::string> SplitNamesToVector(const std::string& text);

// Unreadable numbers read as 0; a text without brackets gives index 0 or an empty value.
void ParseIndexedName(const std::string& text, IndexedName& out);
void ParseNamedValue(const std::string& text, NamedValue& out);
std::string FormatIndexedName(const IndexedName& item);
// Written whole at any length: an empty text in place of a long value would drop an action
// or a line that a caller passes on.
std::string FormatNamedValue(const NamedValue& item);

void ParseNameWithFloats(const std::string& text, NamedFloatList& out);
void ParseNameWithList(const std::string& text, NamedStringList& out);
// Items end at "]"; blanks, commas and semicolons between items are skipped:
// "a[1,2] b[3]; c" gives a {1, 2}, b {3} and c {}.
std::vector<NamedFloatList> SplitNamedLists(const std::string& text);
// The same items with texts in the brackets: "head[a,b] hand[c]" gives head {a, b}, hand {c}.
std::vector<NamedStringList> SplitNamedStringLists(const std::string& text);

// "major.minor": 1 and 0 for what is missing.
void ParseVersionString(const std::string& text, int32_t& major, int32_t& minor);

} // namespace num
