// Auto-arranged rows and columns: a registry of named arrangements that line widgets up along
// one axis, keeping the gaps the panel's author drew, and the widget that owns one arrangement
// and feeds it its children. Hiding a child closes its gap; showing it restores the layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "core/named_set.h"
#include "ui/ui_widget.h"

namespace ui {

// The measured proxy of one arranged widget.
class UIAutoArrangeObj {
public:
    // Captures the widget's stored layout position (relative to its parent).
    explicit UIAutoArrangeObj(UIWidget* widget);
    virtual ~UIAutoArrangeObj();
    UIAutoArrangeObj(const UIAutoArrangeObj&) = delete;
    UIAutoArrangeObj& operator=(const UIAutoArrangeObj&) = delete;

    // Moves the widget along the axis; the other coordinate is the captured one.
    virtual void SetPos(float coordinate) = 0;
    // The widget's current screen position along the axis.
    virtual float GetScreenPos() const = 0;
    // The widget's current size along the axis.
    virtual float GetSize() const = 0;
    // The captured position along the axis.
    virtual float GetPos() const = 0;
    // Puts the widget back at its whole captured position.
    virtual void RestorePos();

    float gapBefore = 0.0f;
    float gapAfter = 0.0f;
    UIWidget* widget;
    math::Vec2 capturedPos;
};

class UIAutoArrange {
public:
    enum AlignMethod : int32_t {
        ALIGN_EXPAND = 0,
        ALIGN_BEGIN = 1,
        ALIGN_MIDDLE = 2,
        ALIGN_END = 3,
    };
    enum AlignType : int32_t {
        ALIGN_VERT = 0,
        ALIGN_HORZ = 1,
    };

    struct ArrangeInfo {
        ArrangeInfo() = default;
        ~ArrangeInfo();
        ArrangeInfo(const ArrangeInfo&) = delete;
        ArrangeInfo& operator=(const ArrangeInfo&) = delete;

        int32_t alignMethod = ALIGN_EXPAND;
        int32_t alignType = ALIGN_VERT;
        float begin = 0.0f;
        float end = 0.0f;
        std::vector<UIAutoArrangeObj*> objects;  // owned
    };

    static UIAutoArrange& Instance();

    // "expand", "begin", "middle", "end"; "unknown" for any other value.
    static const char* AlignMethodName(int32_t method);
    // "vert", "horz"; "unknown" for any other value.
    static const char* AlignTypeName(int32_t type);
    // Case-insensitive; a word that is none of the names gives 0.
    static int32_t ParseAlignMethod(const std::string& word);
    static int32_t ParseAlignType(const std::string& word);

    UIAutoArrange();
    UIAutoArrange(const UIAutoArrange&) = delete;
    UIAutoArrange& operator=(const UIAutoArrange&) = delete;

    // Replaces any arrangement of that name with a new empty one.
    bool Create(const std::string& name, int32_t method, int32_t type);
    // Appends a proxy of the widget (ignored for a null widget, an unknown name, a widget already
    // in, or an align type other than vert or horz); measures when asked.
    void Add(const std::string& name, UIWidget* widget, bool measure);
    // Sorts by captured position and measures begin, end and the gaps.
    void Measure(const std::string& name);
    // Places the visible widgets by the align method.
    void Arrange(const std::string& name);
    void Remove(const std::string& name);
    // Null when no arrangement has that name.
    ArrangeInfo* Find(const std::string& name) const;

private:
    num::NamedSet<ArrangeInfo*> arrangements_;
};

} // namespace ui

// Arranges along y: sizes are heights.
class UIAutoArrangeObjVert : public ui::UIAutoArrangeObj {
public:
    explicit UIAutoArrangeObjVert(ui::UIWidget* widget) : UIAutoArrangeObj(widget) {}
    void SetPos(float coordinate) override;
    float GetScreenPos() const override;
    float GetSize() const override;
    float GetPos() const override;
};

// Arranges along x: sizes are widths.
class UIAutoArrangeObjHorz : public ui::UIAutoArrangeObj {
public:
    explicit UIAutoArrangeObjHorz(ui::UIWidget* widget) : UIAutoArrangeObj(widget) {}
    void SetPos(float coordinate) override;
    float GetScreenPos() const override;
    float GetSize() const override;
    float GetPos() const override;
};

namespace ui {

class UIAutoarrangeWidget : public UIWidget {
public:
    UIAutoarrangeWidget(UIWidget* parent, const std::string& name);
    // Removes its arrangement from the registry.
    ~UIAutoarrangeWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    void OnChildAdded(UIWidget* child) override;
    void OnChildRemoved() override;
    void StoreLayout() override;
    void OnChildVisibilityChanged(UIWidget* child) override;
    UIWidget* Clone() override;

    // Builds the arrangement again from the children, measures and arranges it.
    void Rebuild();
    // Re-arranges (or rebuilds once the layout was stored) and hides the widget when every
    // child is hidden.
    void Relayout();

    int32_t GetAlignMethod() const { return alignMethod_; }
    int32_t GetAlignType() const { return alignType_; }
    // Both take effect at the next Rebuild.
    void SetAlignMethod(int32_t method) { alignMethod_ = method; }
    void SetAlignType(int32_t type) { alignType_ = type; }
    const std::string& GetArrangementName() const { return arrangementName_; }

private:
    // Moving a child fires its mouse events, whose handlers may add, remove, show or hide
    // children: a layout asked for meanwhile waits until the running one is over.
    void Layout(bool rebuild);
    void RebuildNow();
    void RelayoutNow();

    int32_t alignMethod_ = UIAutoArrange::ALIGN_EXPAND;
    int32_t alignType_ = UIAutoArrange::ALIGN_VERT;
    std::string arrangementName_;
    bool rebuild_ = false;
    bool layingOut_ = false;
    bool layoutPending_ = false;
    bool rebuildPending_ = false;
};

} // namespace ui
