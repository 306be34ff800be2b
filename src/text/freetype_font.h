// TrueType and OpenType fonts through FreeType 2. Glyphs are rasterised only when a text first
// needs them, into square cells of one glyph texture; each carries two coverage channels,
// outline and fill, so one texture serves both shader passes. Characters the face lacks come
// from fallback faces (the further faces of its file, then one system face chosen for the UI
// language). When every cell is in use the texture grows; only at the device's largest size
// are cells recycled, least recently used first.
//
// The texture is the graphics side's FontTexture (Graphics::CreateFreetypeFont), owned here.
// Faces always use their Unicode character map: texts are UTF-16, and the character-set
// number of the font list is kept and passed on only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/named_set.h"
#include "text/font.h"

class FontTexture;
struct FT_FaceRec_;

class FreetypeFont : public Font {
public:
    using FaceHandle = FT_FaceRec_*;

    // Face names that differ from their file's name.
    struct FreeTypeMap {
        std::string file;
    };
    static num::NamedSet<FreeTypeMap*>& GetFaceNameTable();

    // The UI language that picks the fallback face (taken by the next face opened).
    static void SetFallbackLanguage(const std::string& language);
    static const std::string& GetFallbackLanguage();
    // Faces found neither in the data nor among the installed ones, in the order they failed.
    static std::vector<std::string>& MissingFaces();
    // While sharing is on, a face file read from the data is kept by its data name and the
    // faces opened meanwhile from the same name share its bytes: a font list opens one file
    // for several fonts, and the data does not change while the list is built. Turning it off
    // drops the kept bytes that no face holds.
    static void SetSharedFaceFiles(bool on);

    // texture: owned; null asks the graphics layer for one when a face opens.
    explicit FreetypeFont(const std::string& name, FontTexture* texture = nullptr);
    ~FreetypeFont() override;

    using Font::DrawText;
    bool OpenFace(const std::string& faceName, int32_t width, int32_t height, int32_t weight, int32_t charSet,
                  bool dropShadow) override;
    // At most 1024 characters and 99 lines of a text are laid out and drawn.
    void DrawText(const std::u16string& text, const math::Vec2& position, const math::Vec2& size, int32_t flags,
                  num::ColorARGB colour, int32_t spare = 0) override;
    void ReleaseDeviceData() override { ReleaseTexture(); }
    bool Recreate() override;
    void Release() override { Reset(); }
    void RenderPendingGlyphs(bool flag) override;
    FontGlyph* FindGlyph(uint16_t code) override;
    void BindTexture(bool page) override;

    // Texture, free cells and faces all go.
    virtual void Reset();
    // ---- The texture (forwarded to the graphics side) ----
    virtual bool CreateTexture();
    virtual bool ReleaseTexture();
    virtual bool StartTextureCache();
    virtual bool EndTextureCache();
    // Texel pairs {high: coverage with the outline, low: fill coverage}, width x rows, placed at
    // column left of the cell and rows from baseline - top.
    virtual bool UploadGlyph(const FontGlyph& glyph, const uint16_t* texels, int32_t width, int32_t rows,
                             int32_t left, int32_t top);

    bool InitFreeType(const std::string& fileName);
    bool LoadFace(const std::string& fileName);
    void LoadAltFace(int32_t pixelWidth, int32_t pixelHeight);
    void SetCharMap(int32_t charSet, FaceHandle face);
    void SetSize(FaceHandle face, int32_t pixelWidth, int32_t pixelHeight, int32_t& cellHeight, int32_t& baseline);
    static std::string MapFaceName(const std::string& faceName);
    bool LoadGlyphForChar(FaceHandle face, uint16_t code);
    FontGlyph* GetFreeGlyph(uint16_t code);
    int32_t GetMaxBaseline() const;

    // ---- State, for callers and tests ----
    bool IsFaceOpen() const { return face_ != nullptr; }
    const std::string& GetFacePath() const { return facePath_; }
    int32_t GetCellHeight() const { return cellHeight_; }
    int32_t GetBaseline() const { return baseline_; }
    int32_t GetCharSet() const { return charSet_; }
    size_t GetFreeSlotCount() const { return freeSlots_.size(); }
    size_t GetFallbackCount() const { return fallbacks_.size(); }
    std::vector<std::string> GetFallbackPaths() const;
    FontTexture* GetTexture() const { return texture_.get(); }
    // Columns and rows of the cell grid of a texture size, for a cell side.
    static void CellGrid(int32_t textureWidth, int32_t textureHeight, int32_t cell, int32_t& columns, int32_t& rows);
    // The starting texture size for a cell side.
    static void TextureSizeFor(int32_t cell, int32_t& width, int32_t& height);

private:
    struct Face {
        FaceHandle face = nullptr;
        int32_t cellHeight = 0;
        int32_t baseline = 0;
        std::string path;
        // Faces opened from memory (a pack) keep their bytes here.
        std::shared_ptr<std::vector<uint8_t>> bytes;
    };
    // Opens face index of a file on disk or, with bytes, from memory.
    static FaceHandle OpenFile(const std::string& path, const std::shared_ptr<std::vector<uint8_t>>& bytes,
                               int32_t index, bool logErrors);
    void AddCells(int32_t fromColumns, int32_t fromRows);
    // Doubles the texture, keeping its cells; false at the device's largest size.
    bool GrowTexture();
    void CloseFaces();
    int32_t LoadFlags() const;
    FontTexture* Texture();

    std::vector<FontGlyph*> freeSlots_;
    int32_t cellHeight_ = 0;
    int32_t baseline_ = 0;
    int32_t pendingCount_ = 0;
    FaceHandle face_ = nullptr;
    std::string facePath_;
    std::shared_ptr<std::vector<uint8_t>> faceBytes_;
    std::vector<Face> fallbacks_;
    bool counted_ = false;
    int32_t charSet_ = 0;
    std::unique_ptr<FontTexture> texture_;
};
