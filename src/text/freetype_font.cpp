/*
 * Draws characters into a shared glyph texture with FreeType and keeps track of which cell holds
 * which character. OpenFace comes first: it finds the face file, opens the fallback faces, works
 * out the cell size and cuts the texture into square cells. FindGlyph then answers a character
 * with its cell, taking a free one, growing the texture or recycling the cell unused for longest.
 * A newly taken cell is only marked pending; RenderPendingGlyphs rasterises the pending ones in
 * one pass and fills in their measures, so it has to run before they are drawn. The FreeType
 * library, the frame clock and the shared face files are plain globals used by all fonts without a
 * lock.
 */
#include "text/freetype_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <map>

#include "core/file_io.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "core/timer.h"
#include "core/vfs.h"
#include "graphics/font_texture.h"
#include "graphics/graphics.h"
#include "text/system_fonts.h"

namespace {

FT_Library g_library = nullptr;
// Counts the fonts that have used the library, not the open faces; the destructor that brings it
// to zero closes the library.
int32_t g_libraryRefs = 0;

// The frame clock of glyph use: lookups in one frame share a time and are counted.
struct FrameClock {
    float lastSeen = 0.0f;
    float frameTime = 0.0f;
    // Lookups since the time last moved on; it orders the cells used within one frame.
    int32_t count = 0;
};
FrameClock g_clock;

// The overload line is written at most once per frame.
float g_overloadFrame = -1.0f;
// Set when a new frame reaches GetFreeGlyph and cleared by the log line, which keeps a full
// texture from flooding the log.
bool g_overloadArmed = false;
// Face files read while sharing is on, by data name.
bool g_shareFaceFiles = false;
// The bytes are held by shared pointer: emptying the map does not pull them from under a font
// whose face still reads them.
std::map<std::string, std::shared_ptr<std::vector<uint8_t>>> g_sharedFaceFiles;

std::string& FallbackLanguage()
{
    static std::string language;
    return language;
}

float TotalTime()
{
    return util::Timer::GetInstance().GetElapsed();
}

// A tight copy of an 8-bit bitmap.
struct Coverage {
    std::vector<uint8_t> pixels;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t left = 0;
    int32_t top = 0;

    // Anything outside the bitmap reads as no coverage, so the caller can walk a larger box and
    // sample a smaller bitmap at an offset without checks of its own.
    uint8_t At(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= rows) return 0;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

// Replaces the caller's glyph with its bitmap form: on success the old image is already freed and
// the new one is the caller's to release; on failure the glyph is unchanged and still has to be
// released.
bool Rasterise(FT_Glyph& glyph, Coverage& out)
{
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) return false;
    auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
    out.width = static_cast<int32_t>(bitmap.width);
    out.rows = static_cast<int32_t>(bitmap.rows);
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.rows), 0);
    // A blank such as the space has no buffer but still counts as success, so that its advance
    // gets recorded. A bitmap that is not 8-bit grey stays at zero coverage.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) return true;
    for (int32_t y = 0; y < out.rows; ++y) {
        // Rows lie pitch bytes apart, which may be more than the width, so they are copied one by
        // one.
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        std::copy_n(row, out.width, out.pixels.begin() + static_cast<ptrdiff_t>(y) * out.width);
    }
    return true;
}

} // namespace

// ---- Process-wide tables -------------------------------------------------------------------

num::NamedSet<FreetypeFont::FreeTypeMap*>& FreetypeFont::GetFaceNameTable()
{
    static num::NamedSet<FreeTypeMap*> table;
    static bool filled = false;
    // Filled on the first call only, so entries added later by other code are not joined by a
    // second set of defaults.
    if (!filled) {
        filled = true;
        const char* const names[4][2] = {{"times new roman", "times"},
                                         {"Kozuka Gothic Pro M", "KozGoPro-Medium"},
                                         {"Kozuka Mincho Pro M", "KozMinPro-Medium"},
                                         {"Kozuka Gothic Pro B", "KozGoPro-Bold"}};
        for (const auto& n : names) {
            auto* entry = new FreeTypeMap;
            entry->file = n[1];
            // A refused entry is not held by the table and has to be deleted here.
            if (!table.Add(n[0], entry)) delete entry;
        }
    }
    return table;
}

void FreetypeFont::SetFallbackLanguage(const std::string& language)
{
    FallbackLanguage() = language;
}

std::vector<std::string>& FreetypeFont::MissingFaces()
{
    static std::vector<std::string> faces;
    return faces;
}

void FreetypeFont::SetSharedFaceFiles(bool on)
{
    g_shareFaceFiles = on;
    // Fonts already open keep their own reference to the bytes; only files no font holds are freed
    // now.
    if (!on) g_sharedFaceFiles.clear();
}

const std::string& FreetypeFont::GetFallbackLanguage()
{
    return FallbackLanguage();
}

std::string FreetypeFont::MapFaceName(const std::string& faceName)
{
    // A name without an entry is taken as the file name itself; "times new roman" becomes "times".
    const FreeTypeMap* entry = GetFaceNameTable().Find(faceName);
    return entry ? entry->file : faceName;
}

// Picks the first size that holds 160 cells, doubling height and width in turn from 512 x 256 up
// to 2048 x 2048. A cell of 32 gives 7 * 15 = 105 at the start, so the height doubles, and 15 * 15
// = 225 settles on 512 x 512. At the largest size the search ends even with fewer cells.
void FreetypeFont::TextureSizeFor(int32_t cell, int32_t& width, int32_t& height)
{
    cell = std::max(cell, 1);
    width = 512;
    height = 256;
    while (width < 2048 || height < 2048) {
        if (((height - 2) / cell) * ((width - 2) / cell) >= 160) break;
        if (width == height) width *= 2;
        else height *= 2;
    }
}

// Uses one column and one row less than would fit. A 512 x 256 texture with cells of 20 gives 25 -
// 1 = 24 columns and 12 - 1 = 11 rows; a cell too large for the texture gives zero, never a
// negative count.
void FreetypeFont::CellGrid(int32_t textureWidth, int32_t textureHeight, int32_t cell, int32_t& columns, int32_t& rows)
{
    cell = std::max(cell, 1);
    columns = std::max((textureWidth - 2) / cell - 1, 0);
    rows = std::max((textureHeight - 2) / cell - 1, 0);
}

// ---- Construction --------------------------------------------------------------------------

FreetypeFont::FreetypeFont(const std::string& name, FontTexture* texture) : Font(name), texture_(texture)
{
    shaderPasses_ = true;
    highlightColour = 0xFFFFFF00u;
}

FreetypeFont::~FreetypeFont()
{
    // The faces belong to the library, so they are closed here before the library itself may go.
    Reset();
    glyphMap_.Clear();
    // A font that never got as far as the library holds no count and must not take one away.
    if (counted_ && --g_libraryRefs == 0 && g_library) {
        FT_Done_FreeType(g_library);
        g_library = nullptr;
    }
}

FontTexture* FreetypeFont::Texture()
{
    // Made on first need, so a font can exist before the graphics do; a texture given to the
    // constructor is used as it is. Null while there is no graphics layer.
    if (!texture_) {
        if (Graphics* graphics = Graphics::GetInstance()) texture_.reset(graphics->CreateFreetypeFont(name_));
    }
    return texture_.get();
}

void FreetypeFont::CloseFaces()
{
    for (Face& f : fallbacks_) {
        if (f.face) FT_Done_Face(f.face);
    }
    fallbacks_.clear();
    if (face_) FT_Done_Face(face_);
    face_ = nullptr;
    // Dropped only after the face is closed: FreeType reads a memory face straight from these
    // bytes and keeps no copy.
    faceBytes_.reset();
}

void FreetypeFont::Reset()
{
    ReleaseTexture();
    // Cells in the glyph table stay there; OpenFace clears the table.
    for (FontGlyph* g : freeSlots_) delete g;
    freeSlots_.clear();
    pendingCount_ = 0;
    CloseFaces();
}

// ---- Texture -------------------------------------------------------------------------------

bool FreetypeFont::CreateTexture()
{
    FontTexture* texture = Texture();
    if (!texture) return false;
    // The measures are handed over before the creation call, so OpenFace has to have settled the
    // cell height and texture size by then.
    texture->textureWidth = textureWidth_;
    texture->textureHeight = textureHeight_;
    texture->baselineOffset = baseline_;
    texture->lineHeight = cellHeight_;
    return texture->CreateTexture();
}

bool FreetypeFont::ReleaseTexture()
{
    // Without a texture there is nothing to release, which counts as success.
    return texture_ ? texture_->ReleaseTexture() : true;
}

bool FreetypeFont::StartTextureCache()
{
    return texture_ ? texture_->StartTextureCache() : false;
}

bool FreetypeFont::EndTextureCache()
{
    return texture_ ? texture_->EndTextureCache() : true;
}

bool FreetypeFont::UploadGlyph(const FontGlyph& glyph, const uint16_t* texels, int32_t width, int32_t rows,
                               int32_t left, int32_t top)
{
    if (!texture_) return false;
    GlyphCell cell;
    cell.x = glyph.slotX;
    cell.y = glyph.slotY;
    cell.width = glyph.slotWidth;
    cell.height = glyph.slotHeight;
    // The changed area is limited to the cell, so a glyph wider or taller than its cell does not
    // reach into the next one.
    cell.dirtyWidth = std::min(glyph.width, glyph.slotWidth);
    cell.dirtyHeight = std::min(glyph.height, glyph.slotHeight);
    texture_->baselineOffset = baseline_;
    return texture_->CopyGlyph(cell, texels, width, rows, left, top);
}

void FreetypeFont::BindTexture(bool page)
{
    if (texture_) texture_->BindTexture();
}

// ---- Faces ---------------------------------------------------------------------------------

FreetypeFont::FaceHandle FreetypeFont::OpenFile(const std::string& path,
                                                const std::shared_ptr<std::vector<uint8_t>>& bytes, int32_t index,
                                                bool logErrors)
{
    // With bytes the face is read from memory and the caller must keep them alive as long as the
    // face; otherwise the path is opened as a file on disk. The face returned is the caller's to
    // close.
    FT_Face face = nullptr;
    const FT_Error error =
        bytes ? FT_New_Memory_Face(g_library, bytes->data(), static_cast<FT_Long>(bytes->size()), index, &face)
              : FT_New_Face(g_library, path.c_str(), index, &face);
    if (error != 0) {
        if (logErrors) LOG_MSG(MSG_ERROR) << "FreeType error: " << error;
        return nullptr;
    }
    return face;
}

bool FreetypeFont::InitFreeType(const std::string& fileName)
{
    if (!g_library) {
        if (FT_Init_FreeType(&g_library) != 0) {
            g_library = nullptr;
            LOG_MSG(MSG_ERROR) << "FreeType: Init Failed";
            return false;
        }
        LOG_MSG(MSG_INIT) << "FreeType: Init Success";
    }
    // A font counts once however often it is reopened. The count is taken before the face is
    // loaded, so a font whose face fails still gives it back in its destructor.
    if (!counted_) {
        counted_ = true;
        ++g_libraryRefs;
    }
    if (!LoadFace(fileName)) return false;
    // Needs width_ and height_, which OpenFace stores before it calls here.
    SetSize(face_, width_, height_, cellHeight_, baseline_);
    LoadAltFace(width_, height_);
    return true;
}

bool FreetypeFont::LoadFace(const std::string& fileName)
{
    // The data's "fonts" folder (loose files or packs) first, then the installed faces.
    vfs::VFS& files = vfs::VFS::GetInstance();
    // Tried in this order: "times" looks for fonts/times.ttf, then .otf, then .ttc. A file that is
    // there but cannot be read or opened does not end the search.
    for (const char* extension : {"ttf", "otf", "ttc"}) {
        const std::string path = num::FormatString("%s/%s.%s", "fonts", fileName.c_str(), extension);
        if (!files.FileExists(path)) continue;
        std::shared_ptr<std::vector<uint8_t>> bytes;
        if (g_shareFaceFiles) {
            const auto kept = g_sharedFaceFiles.find(path);
            if (kept != g_sharedFaceFiles.end()) bytes = kept->second;
        }
        if (!bytes) {
            vfs::FileData data;
            if (!files.GetFile(path, data) || !data.data) continue;
            bytes = std::make_shared<std::vector<uint8_t>>(data.data, data.data + data.size);
            if (g_shareFaceFiles) g_sharedFaceFiles[path] = bytes;
        }
        if (FaceHandle face = OpenFile(path, bytes, 0, true)) {
            face_ = face;
            // Holds the bytes for as long as the face is open, even when sharing is switched off
            // meanwhile.
            faceBytes_ = bytes;
            facePath_ = path;
            LOG_MSG(MSG_INIT) << "Loaded font : " << path;
            return true;
        }
    }
    const std::string system = text::FindSystemFontFile(fileName);
    if (!system.empty()) {
        // Opened from disk by path, so there are no bytes to keep; CloseFaces has left faceBytes_
        // empty.
        if (FaceHandle face = OpenFile(system, nullptr, 0, true)) {
            face_ = face;
            facePath_ = system;
            LOG_MSG(MSG_WARNING) << "Font face fonts/" << fileName << ".ttf is not in the data; using the installed "
                                 << system;
            return true;
        }
    }
    LOG_MSG(MSG_ERROR) << "Failed to initialize font " << fileName;
    // The game cannot show a panel whose face is nowhere; it asks for this list.
    std::vector<std::string>& missing = MissingFaces();
    // A name is listed once, however many fonts or attempts ask for it.
    if (std::find(missing.begin(), missing.end(), fileName) == missing.end()) missing.push_back(fileName);
    return false;
}

// Fills fallbacks_ in the order in which RenderPendingGlyphs searches it: first the other faces in
// the primary font's file, then the fallback font for the language, then the other faces in that
// file.
void FreetypeFont::LoadAltFace(int32_t pixelWidth, int32_t pixelHeight)
{
    auto addFurtherFaces = [&](FaceHandle first, const std::string& path,
                               const std::shared_ptr<std::vector<uint8_t>>& bytes, bool primary) {
        // Face 0 is already open as the first one, so a collection of three faces adds numbers 1
        // and 2 and an ordinary single-face file adds none.
        for (FT_Long index = 1; first && index < first->num_faces; ++index) {
            FaceHandle face = OpenFile(path, bytes, static_cast<int32_t>(index), true);
            if (!face) continue;
            if (primary) {
                LOG_MSG(MSG_INIT) << "Loading additional face " << index << " from primary font '" << path << "'";
            } else {
                LOG_MSG(MSG_INIT) << "Loading alt font " << path << " face " << index;
            }
            Face alt;
            alt.face = face;
            alt.path = path;
            // Each further face shares ownership of the file's bytes, since it reads from the same
            // memory as the first.
            alt.bytes = bytes;
            SetSize(face, pixelWidth, pixelHeight, alt.cellHeight, alt.baseline);
            fallbacks_.push_back(alt);
        }
    };
    if (face_ && !facePath_.empty()) addFurtherFaces(face_, facePath_, faceBytes_, true);

    const std::string path = text::FindFallbackFontFile(FallbackLanguage());
    // When the primary font is this very file, its faces have been added above and would only be
    // searched twice.
    if (path.empty() || path == facePath_) return;
    FaceHandle face = OpenFile(path, nullptr, 0, true);
    if (!face) return;
    LOG_MSG(MSG_INIT) << "Loading alt font " << path;
    Face alt;
    alt.face = face;
    alt.path = path;
    SetSize(face, pixelWidth, pixelHeight, alt.cellHeight, alt.baseline);
    fallbacks_.push_back(alt);
    addFurtherFaces(face, path, nullptr, false);
}

void FreetypeFont::SetCharMap(int32_t charSet, FaceHandle face)
{
    // Texts are UTF-16 whatever the language, so the face's Unicode map is the one that reads
    // them; a legacy map (Shift-JIS, Big5, ...) would take UTF-16 codes for its own.
    charSet_ = charSet;
    if (!face) return;
    // FreeType selects a Unicode map by itself when it opens a face that has one, so this is the
    // usual way out.
    if (face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE) return;
    const FT_Error error = FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    if (error != 0) {
        LOG_MSG(MSG_WARNING) << "Error " << error << " setting charmap for face '"
                             << (face->family_name ? face->family_name : "") << "' !!";
    }
}

// Derives the cell height and baseline from the face's box, scaled from font units to pixels. With
// 2048 units, height 32, yMax 2048, yMin -512, descender -448 and outlineWidth 2: boxTop is 32,
// boxBottom 8 and desc 7, so the cell is 8 + 32 + 4 = 44 and the baseline 2 - 7 + 32 = 27, or 35
// with heightMethod 1. A null face leaves both results untouched.
void FreetypeFont::SetSize(FaceHandle face, int32_t pixelWidth, int32_t pixelHeight, int32_t& cellHeight,
                           int32_t& baseline)
{
    if (!face) return;
    // FreeType takes a zero width or height to mean the same as the other one.
    FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(std::max(pixelWidth, 0)), static_cast<FT_UInt>(std::max(pixelHeight, 0)));
    const int64_t units = face->units_per_EM > 0 ? face->units_per_EM : 1;
    // Held in 64 bits so that the products below cannot overflow where FreeType's long is 32 bits.
    const int64_t h = pixelHeight;
    const int32_t desc = static_cast<int32_t>(-(face->descender * h / units));
    const int32_t boxTop = static_cast<int32_t>(face->bbox.yMax * h / units);
    const int32_t boxBottom = static_cast<int32_t>(-(face->bbox.yMin * h / units));
    cellHeight = boxBottom + boxTop - static_cast<int32_t>(outlineWidth * -2.0f);
    baseline = static_cast<int32_t>(outlineWidth) - desc + boxTop;
    if (heightMethod == 1) baseline += boxBottom;
}

int32_t FreetypeFont::GetMaxBaseline() const
{
    int32_t best = baseline_;
    for (const Face& f : fallbacks_) best = std::max(best, f.baseline);
    return best;
}

std::vector<std::string> FreetypeFont::GetFallbackPaths() const
{
    std::vector<std::string> out;
    for (const Face& f : fallbacks_) out.push_back(f.path);
    return out;
}

bool FreetypeFont::OpenFace(const std::string& faceName, int32_t width, int32_t height, int32_t weight,
                            int32_t charSet, bool shadow)
{
    // The cells point into a texture that Reset is about to release, so none may be found again
    // under its old character.
    glyphMap_.Clear();
    Reset();
    height_ = height;
    width_ = width;
    weight_ = weight;
    charSet_ = charSet;
    // Runs after the sizes are stored, because the faces are scaled with them. On failure the font
    // is left with no cells and no texture.
    if (!InitFreeType(MapFaceName(faceName))) return false;
    SetCharMap(charSet, face_);
    for (Face& f : fallbacks_) SetCharMap(charSet, f.face);

    // The tallest face sets the cell for all, so that a fallback's glyphs have room too. At least
    // 1, since the grid divides by it.
    int32_t cell = cellHeight_;
    for (const Face& f : fallbacks_) cell = std::max(cell, f.cellHeight);
    cellHeight_ = std::max(cell, 1);
    TextureSizeFor(cellHeight_, textureWidth_, textureHeight_);
    // Nothing exists yet, so the whole grid is added.
    AddCells(0, 0);
    return CreateTexture();
}

// Adds the cells of the current grid that lie outside the first fromColumns by fromRows; those
// inside already exist, in use or free, and a second one would share their texels.
void FreetypeFont::AddCells(int32_t fromColumns, int32_t fromRows)
{
    const int32_t c = cellHeight_;
    int32_t columns = 0, rows = 0;
    CellGrid(textureWidth_, textureHeight_, c, columns, rows);
    const float w = static_cast<float>(textureWidth_);
    const float h = static_cast<float>(textureHeight_);
    for (int32_t i = 0; i < columns; ++i) {
        for (int32_t j = 0; j < rows; ++j) {
            if (i < fromColumns && j < fromRows) continue;
            auto* g = new FontGlyph;
            // The grid starts one texel in from the edge: with cells of 32, column 2 begins at 1 +
            // 64 = 65.
            g->slotX = 1 + i * c;
            g->slotY = 1 + j * c;
            g->slotWidth = c;
            g->slotHeight = c;
            g->lastUsed = -1.0f;
            g->u = static_cast<float>(g->slotX) / w;
            g->v = static_cast<float>(g->slotY) / h;
            // The whole cell for now; RenderPendingGlyphs narrows it to the box it draws.
            g->uSize = static_cast<float>(c) / w;
            g->vSize = static_cast<float>(c) / h;
            freeSlots_.push_back(g);
        }
    }
}

// Doubles one side, in the same turn as TextureSizeFor, and adds the cells gained. With cells of
// 32, 512 x 512 to 1024 x 512 goes from 14 to 30 columns of 14 rows, which is 224 new cells. The
// font's own size and cells change only after the texture has accepted the new size, so a refusal
// leaves them as they were.
bool FreetypeFont::GrowTexture()
{
    if (!texture_ || cellHeight_ <= 0) return false;
    const int32_t oldWidth = textureWidth_;
    const int32_t oldHeight = textureHeight_;
    int32_t width = oldWidth, height = oldHeight;
    if (width == height) width *= 2;
    else height *= 2;
    const int32_t maxSize = texture_->GetMaxSize();
    if (width > maxSize || height > maxSize) return false;
    if (!texture_->Resize(width, height)) return false;
    int32_t oldColumns = 0, oldRows = 0;
    CellGrid(oldWidth, oldHeight, cellHeight_, oldColumns, oldRows);
    textureWidth_ = width;
    textureHeight_ = height;
    const float sx = static_cast<float>(oldWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(oldHeight) / static_cast<float>(height);
    auto rescale = [&](FontGlyph* g) {
        // A cell keeps its place in texels, but its share of the texture shrinks, so the
        // coordinates are worked out anew. The extents are scaled instead, because they may
        // already be those of a drawn box and not of the full cell.
        g->u = static_cast<float>(g->slotX) / static_cast<float>(width);
        g->v = static_cast<float>(g->slotY) / static_cast<float>(height);
        g->uSize *= sx;
        g->vSize *= sy;
    };
    for (FontGlyph* g = glyphMap_.GetFirst(); g; g = glyphMap_.GetNext(g)) {
        if (g->slotWidth > 0) rescale(g);
    }
    for (FontGlyph* g : freeSlots_) rescale(g);
    AddCells(oldColumns, oldRows);
    LOG_MSG(MSG_COMMENT) << "Font " << name_ << ": glyph texture grown to " << width << " x " << height;
    return true;
}

bool FreetypeFont::Recreate()
{
    Create(faceName_, width_, height_, dropShadow, recreateFlag_, weight_);
    // OpenFace empties the glyph table, so characters are given new cells and rasterised again as
    // they are next looked up.
    return OpenFace(faceName_, width_, height_, weight_, 0, false);
}

// ---- Glyph cells ---------------------------------------------------------------------------

FontGlyph* FreetypeFont::FindGlyph(uint16_t code)
{
    // A later time than the last one seen starts a new frame. Three lookups at time 5.0 get the
    // counts 0, 1 and 2, so the earliest can be told from the latest though they share a time.
    const float now = TotalTime();
    if (now > g_clock.lastSeen) {
        g_clock.lastSeen = now;
        g_clock.frameTime = now;
        g_clock.count = 0;
    } else {
        ++g_clock.count;
    }
    FontGlyph* g = glyphMap_.Find(code);
    // A cell that comes from here has its code but not yet its measures; it stays pending until
    // RenderPendingGlyphs.
    if (!g) g = GetFreeGlyph(code);
    // Happens when the font has no cell at all to give.
    if (!g) return nullptr;
    g->lastUsed = g_clock.frameTime;
    g->useCount = g_clock.count;
    return g;
}

FontGlyph* FreetypeFont::GetFreeGlyph(uint16_t code)
{
    const float now = TotalTime();
    if (now > g_overloadFrame) {
        g_overloadFrame = now;
        g_overloadArmed = true;
    }
    // Binds a cell to the new character. The cell must be out of both the free list and the glyph
    // table by now, as the table files it under the code set here.
    auto take = [&](FontGlyph* g) {
        g->code = code;
        g->advanceOffset = 0;
        g->preOffset = 0;
        g->pending = true;
        glyphMap_.AddElement(g);
        ++pendingCount_;
        return g;
    };
    if (freeSlots_.empty()) {
        FontGlyph* chosen = nullptr;
        float bestTime = 1e10f;
        int32_t bestCount = 1000000;
        for (FontGlyph* g = glyphMap_.GetFirst(); g; g = glyphMap_.GetNext(g)) {
            if (g->slotWidth <= 0) continue; // a control record, not a cell
            // Oldest frame first, then the earliest lookup in it: of cells at time 3 count 5, time
            // 3 count 2 and time 4 count 0, the second is chosen.
            if (g->lastUsed < bestTime || (g->lastUsed == bestTime && g->useCount < bestCount)) {
                chosen = g;
                bestTime = g->lastUsed;
                bestCount = g->useCount;
            }
        }
        if (!chosen) return nullptr;
        if (chosen->lastUsed == g_clock.frameTime) {
            // Every cell serves the current frame: the texture grows rather than recycle a cell
            // a text drawn this frame still points at, which would show the wrong glyph there.
            if (GrowTexture() && !freeSlots_.empty()) {
                // GrowTexture appended the new cells, so the one at the back lies in the added
                // part.
                FontGlyph* g = freeSlots_.back();
                freeSlots_.pop_back();
                return take(g);
            }
            if (g_overloadArmed) {
                LOG_MSG(MSG_ERROR) << "FreeTypeFont glyph texture overloaded!";
                g_overloadArmed = false;
            }
        }
        // A cell recycled before it was rasterised was counted for its old character; take counts
        // it again for the new one.
        if (chosen->pending) --pendingCount_;
        // Has to come before take, which overwrites the code the table finds it by. The cell
        // itself lives on and is used again.
        glyphMap_.Remove(chosen->code, false);
        return take(chosen);
    }
    FontGlyph* g = freeSlots_.back();
    freeSlots_.pop_back();
    return take(g);
}

// ---- Rasterising ---------------------------------------------------------------------------

int32_t FreetypeFont::LoadFlags() const
{
    // 0 turns off both the font's own hints and the automatic ones, 2 forces the automatic hinter,
    // and any other value leaves the choice to FreeType.
    if (hinting == 0) return FT_LOAD_NO_HINTING | FT_LOAD_NO_AUTOHINT;
    if (hinting == 2) return FT_LOAD_FORCE_AUTOHINT;
    return FT_LOAD_DEFAULT;
}

// On success the glyph is left in the face's slot, where it stays only until the next load from
// that face. False sends the caller on to the next face.
bool FreetypeFont::LoadGlyphForChar(FaceHandle face, uint16_t code)
{
    if (!face) return false;
    FT_UInt index = FT_Get_Char_Index(face, code);
    // A face whose selected map lacks the code (a symbol face keeps its glyphs in a map of its
    // own) is asked through its other maps; the selected one is put back afterwards.
    if (index == 0 && face->num_charmaps > 1) {
        FT_CharMap previous = face->charmap;
        // Goes from the last map to the first, looking at no more than the first 16, and stops at
        // the first that knows the code.
        for (int i = std::min(face->num_charmaps, 16) - 1; i >= 0 && index == 0; --i) {
            FT_CharMap map = face->charmaps[i];
            if (map == previous || FT_Set_Charmap(face, map) != 0) continue;
            index = FT_Get_Char_Index(face, code);
        }
        // The index numbers a glyph of the face, not a character, so it stays valid after the map
        // is put back.
        const bool loaded = index != 0 && FT_Load_Glyph(face, index, LoadFlags()) == 0;
        if (previous) FT_Set_Charmap(face, previous);
        return loaded;
    }
    if (index == 0) return false;
    return FT_Load_Glyph(face, index, LoadFlags()) == 0;
}

void FreetypeFont::RenderPendingGlyphs(bool flag)
{
    if (pendingCount_ <= 0 || !face_) return;
    // Opened once for the whole pass and closed after the loop, not once for each glyph.
    const bool locked = StartTextureCache();
    std::vector<uint16_t> texels;
    for (FontGlyph* g = glyphMap_.GetFirst(); g; g = glyphMap_.GetNext(g)) {
        if (!g->pending) continue;
        FaceHandle used = nullptr;
        // The primary face wins whenever it has the character; the fallbacks are asked in order
        // only for what it lacks.
        if (LoadGlyphForChar(face_, g->code)) used = face_;
        for (size_t i = 0; !used && i < fallbacks_.size(); ++i) {
            if (LoadGlyphForChar(fallbacks_[i].face, g->code)) used = fallbacks_[i].face;
        }
        // No face knows the character: FreeType then loads the primary face's "missing glyph"
        // shape, so something is shown in its place.
        if (!used && FT_Load_Char(face_, g->code, FT_LOAD_DEFAULT) == 0) used = face_;
        if (!used) continue;
        FT_GlyphSlot slot = used->glyph;

        Coverage edge;
        bool haveEdge = false;
        if (outline) {
            FT_Stroker stroker = nullptr;
            if (FT_Stroker_New(g_library, &stroker) == 0) {
                // The stroker measures in the outline's own units of 1/64 pixel. An outlineWidth
                // of 2 gives 131, about two pixels; the 0.5 rounds to the nearest.
                const auto radius = static_cast<FT_Fixed>(outlineWidth * 0.001f * 65536.0f + 0.5f);
                FT_Stroker_Set(stroker, radius, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
                FT_Glyph copy = nullptr;
                if (FT_Get_Glyph(slot, &copy) == 0) {
                    // Only vector glyphs can be stroked. A glyph that the face stores as a bitmap
                    // goes on without an edge.
                    if (copy->format == FT_GLYPH_FORMAT_OUTLINE && FT_Glyph_Stroke(&copy, stroker, 1) == 0) {
                        haveEdge = Rasterise(copy, edge);
                    }
                    FT_Done_Glyph(copy);
                }
                FT_Stroker_Done(stroker);
            }
        }
        Coverage fill;
        FT_Glyph copy = nullptr;
        // A second copy from the slot, which still holds the unstroked shape, because stroking
        // worked on a copy of its own.
        if (FT_Get_Glyph(slot, &copy) != 0) continue;
        const bool haveFill = Rasterise(copy, fill);
        FT_Done_Glyph(copy);
        if (!haveFill) continue;
        // The metrics are in 1/64 pixel and are cut down to whole pixels: 645 becomes 10.
        g->offsetX = static_cast<float>(slot->metrics.horiBearingX >> 6);
        g->offsetY = 0.0f;
        g->advance = static_cast<float>(slot->metrics.horiAdvance >> 6);
        g->verticalAdvance = static_cast<float>(slot->metrics.vertAdvance >> 6);

        // The box that holds both bitmaps, and where the fill sits in it.
        int32_t left = 0, top = 0, boxWidth = 0, boxRows = 0, fillColumn = 0, fillRow = 0;
        if (haveEdge) {
            // With the edge at left -1, top 22, size 14 x 26 and the fill at left 1, top 20, size
            // 10 x 22, both move right by one, the box is 14 x 26 and the fill sits at column 2,
            // row 2 within it.
            left = edge.left;
            if (left < 0) {
                fill.left += -left;
                left = 0;
            }
            top = edge.top;
            boxWidth = std::max(edge.width, fill.width);
            boxRows = std::max(edge.rows, fill.rows);
            fillColumn = fill.width < edge.width ? fill.left - left : 0;
            fillRow = fill.rows < edge.rows ? edge.top - fill.top : 0;
        } else {
            left = fill.left;
            top = fill.top;
            boxWidth = fill.width;
            boxRows = fill.rows;
        }
        left = std::max(left, 0);

        // Together with the next step this leaves the bearing less fill.left. In the example
        // above, a bearing of 1 and a shifted fill.left of 2 give -1, so the edge starts one pixel
        // before the pen. The blank columns in front of the box are part of the cell and must not
        // be counted twice.
        if (haveEdge) g->offsetX += static_cast<float>(left - fill.left);
        g->offsetX -= static_cast<float>(left);
        // The bitmap begins baseline_ - top rows down the cell, so a higher top would start above
        // it. With baseline 27 and top 30 it is drawn from row 0 and offsetY carries the 3 pixels.
        if (top > baseline_) {
            g->offsetY -= static_cast<float>(top - baseline_);
            top = baseline_;
        }
        g->width = boxWidth + left;
        g->height = cellHeight_ - 1;
        g->uSize = static_cast<float>(boxWidth) / static_cast<float>(textureWidth_);
        g->vSize = static_cast<float>(boxRows) / static_cast<float>(textureHeight_);
        g->pending = false;

        // Only what fits the cell is written: a neighbour's texels stay intact.
        const int32_t columns = std::clamp(std::min(boxWidth, g->slotWidth - left), 0, boxWidth);
        // In a cell of 44 with baseline 27, a top of 20 starts at row 7 and leaves 37 rows, so a
        // box of 40 loses its last 3. A start past the end of the cell gives none.
        const int32_t rows = std::clamp(std::min(boxRows, g->slotHeight - (baseline_ - top)), 0, boxRows);
        g->width = std::min(g->width, g->slotWidth);
        texels.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
        for (int32_t y = 0; y < rows; ++y) {
            for (int32_t x = 0; x < columns; ++x) {
                // The high byte is the coverage of edge and fill together, the low byte that of
                // the fill alone: edge 200 and fill 80 give 0xC850. Without an edge the low byte
                // is full throughout, so coverage 128 gives 0x80FF.
                uint16_t pair;
                if (haveEdge) {
                    const uint8_t o = edge.At(x, y);
                    const uint8_t f = fill.At(x - fillColumn, y - fillRow);
                    pair = static_cast<uint16_t>((std::max(o, f) << 8) | f);
                } else {
                    pair = static_cast<uint16_t>((fill.At(x, y) << 8) | 0xFF);
                }
                texels[static_cast<size_t>(y) * static_cast<size_t>(columns) + static_cast<size_t>(x)] = pair;
            }
        }
        // The texels hold only the box; left and top go along to say where in the cell it belongs.
        if (locked) UploadGlyph(*g, texels.data(), columns, rows, left, top);
    }
    if (locked) EndTextureCache();
    pendingCount_ = 0;
}

// ---- Drawing -------------------------------------------------------------------------------

void FreetypeFont::DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2& size,
                            int32_t flags, num::ColorARGB colourIn, int32_t spare)
{
    // Work space for one call, shared by all fonts: the next DrawText overwrites it, so nothing
    // may keep pointers into it, and two calls must not run at once. The sizes are passed on as
    // the limits of the layout.
    static FontLine lines[100];
    static FontGlyph* glyphs[1024];
    LayoutAndDraw(text, position, size, flags, colourIn, lines, 100, glyphs, 1024);
}
