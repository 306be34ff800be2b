// Graphics::Create lives apart from the interface so that programs and tests which install
// their own Graphics do not pull in the GL implementation.
#include "graphics/gl/gl_graphics.h"
#include "graphics/graphics.h"

Graphics* Graphics::Create()
{
    if (Graphics* existing = GetInstance()) return existing;
    return Create(std::make_unique<GLGraphics>());
}
