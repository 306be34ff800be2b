#include "ui/ui_graph.h"

namespace ui {

UIGraph::UIGraph(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_GRAPH;
}

UIGraph::~UIGraph() = default;

bool UIGraph::Load(const script::LuaObject& table)
{
    return UIWidget::Load(table);
}

bool UIGraph::SaveProperties(script::WriteLua& writer)
{
    (void)writer;
    return true;
}

bool UIGraph::Update(float dt)
{
    UIWidget::Update(dt);
    return true;
}

bool UIGraph::Render(bool force)
{
    return UIWidget::Render(force);
}

void UIGraph::ComputeArea() {}
void UIGraph::Rebuild() {}
void UIGraph::SetNodes(const std::vector<float>& values) { nodes_ = values; }
bool UIGraph::SetNode(int32_t, float) { return false; }
void UIGraph::AddNode(float value) { nodes_.push_back(value); }
void UIGraph::Rise(bool) { state_ = STATE_RISING; }
void UIGraph::Drop(bool) { state_ = STATE_DROPPING; }
void UIGraph::SetHeight(float height) { height_ = height; }
void UIGraph::AddLevel(float, const math::Vec4&, bool) {}
void UIGraph::ClearLevels() { levels_.clear(); }
void UIGraph::AddMark(int32_t, const math::Vec4&, bool) {}
void UIGraph::ClearMarks() { marks_.clear(); }
void UIGraph::SetRange(bool automatic, float minimum, float maximum)
{
    rangeAuto_ = automatic;
    rangeMin_ = minimum;
    rangeMax_ = maximum;
}

} // namespace ui
