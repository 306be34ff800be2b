// A hidden window with a GL 3.3 core context under SDL's offscreen driver, for test suites that
// need a live context but not a whole GLGraphics device (that is gl_fixture.h).
#pragma once

#include <SDL.h>

#include <cstdlib>

namespace gltest {

// For SetUpTestSuite: starts SDL video and makes the window and its context current. On failure
// context stays null and SDL_GetError() says why.
inline void OpenGLContext(const char* title, int width, int height, SDL_Window*& window, SDL_GLContext& context)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
}

// For TearDownTestSuite: the reverse of OpenGLContext, safe after a failed open.
inline void CloseGLContext(SDL_Window*& window, SDL_GLContext& context)
{
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    context = nullptr;
    window = nullptr;
    SDL_Quit();
}

} // namespace gltest
