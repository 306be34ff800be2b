/*
 * Stores a font's glyphs in pages allocated on demand, with a linked list threaded through the
 * page entries for iteration. The table owns its glyphs, and a page once allocated stays in place
 * until the table is destroyed, which keeps the list's pointers into it valid.
 */
#include "text/font_glyph.h"

#include "core/log.h"

FontGlyphMap::~FontGlyphMap()
{
    // The list entries live inside the pages, so the glyphs must be deleted before the pages are.
    Clear();
    for (Entry*& page : pages_) {
        delete[] page;
        page = nullptr;
    }
}

FontGlyphMap::Entry* FontGlyphMap::EntryOf(uint16_t code) const
{
    // Code 321 is entry 65 of page 1. The highest code, 65535, falls in page 255, so no range
    // check is needed.
    Entry* page = pages_[code / kPageSize];
    return page ? &page[code % kPageSize] : nullptr;
}

void FontGlyphMap::AddElement(FontGlyph* glyph)
{
    if (!glyph) return;
    Entry*& page = pages_[glyph->code / kPageSize];
    if (!page) page = new Entry[kPageSize]();
    Entry& entry = page[glyph->code % kPageSize];
    if (entry.glyph) {
        if (warnOnDuplicates_) LOG_MSG(MSG_WARNING) << "Duplicated font glyph: " << glyph->code;
        // The caller's pointer is dead after a duplicate; use Find to get the glyph that was kept.
        delete glyph;
        return;
    }
    entry.glyph = glyph;
    entry.previous = last_;
    entry.next = nullptr;
    if (last_) last_->next = &entry;
    else first_ = &entry;
    last_ = &entry;
}

FontGlyph* FontGlyphMap::Find(uint16_t code) const
{
    const Entry* entry = EntryOf(code);
    return entry ? entry->glyph : nullptr;
}

FontGlyph* FontGlyphMap::GetFirst() const
{
    return first_ ? first_->glyph : nullptr;
}

FontGlyph* FontGlyphMap::GetNext(const FontGlyph* glyph) const
{
    if (!glyph) return nullptr;
    const Entry* entry = EntryOf(glyph->code);
    // A glyph that is not the one stored under its code ends the iteration.
    if (!entry || entry->glyph != glyph || !entry->next) return nullptr;
    return entry->next->glyph;
}

void FontGlyphMap::Remove(uint16_t code, bool deleteGlyph)
{
    Entry* entry = EntryOf(code);
    if (!entry || !entry->glyph) return;
    if (entry->previous) entry->previous->next = entry->next;
    else first_ = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    else last_ = entry->previous;
    if (deleteGlyph) delete entry->glyph;
    *entry = Entry{};
}

void FontGlyphMap::Clear()
{
    Entry* entry = first_;
    while (entry) {
        // The next pointer is read first because resetting the entry wipes it.
        Entry* next = entry->next;
        delete entry->glyph;
        *entry = Entry{};
        entry = next;
    }
    first_ = last_ = nullptr;
}

int32_t FontGlyphMap::GetPageCount() const
{
    int32_t count = 0;
    for (const Entry* page : pages_) count += page != nullptr;
    return count;
}
