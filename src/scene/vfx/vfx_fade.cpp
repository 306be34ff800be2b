#include "scene/vfx/vfx_fade.h"

namespace vfx {

void FadeTile::SetAlpha(float) {}
void FadeTile::SetCornerAlphas(float, int32_t, int32_t) {}
void FadeTile::Scale(const math::Vec2&, const math::Vec2&) {}
bool FadeTile::Draw(const math::Vec2&, const math::Vec2&, const math::Vec2&, const math::Vec2&) const { return false; }

void BaseFlatFade::Render(float, const math::Vec2&, const math::Vec2&, const math::Vec2&, const math::Vec2&) {}
void AlphaFade::Update(float, FadeTile&) {}
void SlideFade::Update(float, FadeTile&) {}
void PanFade::Update(float, FadeTile&) {}
void ZoomFade::Update(float, FadeTile&) {}

void BaseQuadsFade::Render(float, const math::Vec2&, const math::Vec2&, const math::Vec2&, const math::Vec2&) {}

BaseSliceFade::BaseSliceFade(int32_t columns, int32_t rows, int32_t bands, int32_t order)
    : BaseQuadsFade(columns, rows), bands(bands), order(order)
{
}
void CurtainFade::Update(float, std::vector<FadeTile>&) {}
void SliceToFade::Update(float, std::vector<FadeTile>&) {}

BaseBoxFade::BaseBoxFade(int32_t columns, int32_t rows, int32_t columnOrder, int32_t rowOrder)
    : BaseQuadsFade(columns, rows), boxColumns(columns), boxRows(rows), columnOrder(columnOrder), rowOrder(rowOrder)
{
}
void BoxSlideFade::Update(float, std::vector<FadeTile>&) {}

FadeFactory::FadeFactory() = default;

FadeFactory& FadeFactory::Instance()
{
    static FadeFactory factory;
    return factory;
}

Fade* FadeFactory::CreateRandom(int, int) const { return nullptr; }

}  // namespace vfx
